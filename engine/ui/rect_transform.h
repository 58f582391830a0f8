#pragma once
// Where a UI object sits inside its parent: anchors, pivot, size and offset.
//
// Coordinates follow the screen: origin at the top-left, x to the right, y down. Anchors and pivot
// are fractions of the parent rect ((0, 0) its top-left corner, (1, 1) its bottom-right); size and
// offset are in canvas units (the 1080x1920 reference), so a layout looks the same on every screen.
//   anchorMin == anchorMax: a fixed-size rect whose pivot sits `offset` away from the anchor point.
//   anchorMin != anchorMax: the rect stretches with the parent; `size` is added to the anchored span
//                           (negative to inset), `offset` moves the pivot.
// The rect in screen pixels is computed by the canvas and cached until a rect, the screen size or
// the set of active UI objects changes; reading it does no work in between.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/math.h"

#include <glm/glm.hpp>

namespace engine {

class Canvas;

// A rectangle in screen pixels, origin top-left.
struct UiRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool Overlaps(const UiRect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  UiRect Intersect(const UiRect& o) const;
  Vector2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  glm::vec4 ToVec4() const { return {x, y, w, h}; }
  bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
 public:
  const Vector2& anchorMin() const { return anchorMin_; }
  const Vector2& anchorMax() const { return anchorMax_; }
  const Vector2& pivot() const { return pivot_; }
  const Vector2& size() const { return size_; }
  const Vector2& offset() const { return offset_; }

  void SetAnchors(Vector2 min, Vector2 max);
  void SetAnchor(Vector2 point) { SetAnchors(point, point); }
  void SetPivot(Vector2 pivot);
  void SetSize(Vector2 size);
  void SetOffset(Vector2 offset);
  // Fills the parent, inset by `inset` canvas units on every side.
  void Stretch(float inset = 0.0f);

  // The rect in screen pixels, laid out now if anything changed. Zero until the object is under an
  // active canvas.
  const UiRect& rect();
  // The rect as of the last layout, without checking for changes.
  const UiRect& lastRect() const { return rect_; }

  // Pure layout maths: this rect inside `parent` (pixels) at `scale` pixels per canvas unit.
  UiRect Resolve(const UiRect& parent, float scale) const;

  // Every change that can move a rect bumps this; canvases lay out again when it moved on.
  static std::uint64_t LayoutVersion();
  // For changes the toolkit cannot see (reparenting a UI object, reordering children).
  static void MarkLayoutDirty();

  void OnEnabled() override { MarkLayoutDirty(); }
  void OnDisabled() override { MarkLayoutDirty(); }

 private:
  friend class Canvas;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 size_{100.0f, 100.0f};
  Vector2 offset_{0.0f, 0.0f};
  UiRect rect_;
};

}  // namespace engine
