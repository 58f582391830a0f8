#pragma once
// Base of everything the UI draws or that takes the pointer. A widget lives on an object with a
// RectTransform under a Canvas; the canvas gives it its rect in screen pixels at layout time.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/frame/frame_packet.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Widget : public Component {
 public:
  // A raycast target under the pointer takes the press from the world, even when it does nothing
  // with it (a panel's background).
  bool raycastTarget = true;

  // Screen rect and pixels per canvas unit as of the last layout of its canvas.
  const UiRect& rect() const { return rect_; }
  float scale() const { return scale_; }
  // Where drawing and hits are cut off (a scroll view's viewport); the whole plane otherwise.
  const UiRect& clip() const { return clip_; }

  // Appends this widget's quads and texts, in drawing order.
  virtual void AppendItems(std::vector<render::UiItem>& /*out*/) const {}

  // Widgets that act on the pointer (buttons, toggles, scroll views, joysticks). A press on any
  // raycast target goes to the nearest such widget on its object or above it.
  virtual bool HandlesPointer() const { return false; }
  // Whether a drag that starts on this widget inside a scroll view scrolls the view instead.
  virtual bool YieldsDragToScroll() const { return false; }
  virtual void OnUiPress(Vector2 /*position*/) {}
  virtual void OnUiDrag(Vector2 /*position*/) {}
  // `inside`: the pointer is still over this widget.
  virtual void OnUiRelease(Vector2 /*position*/, bool /*inside*/) {}
  // The press was taken away (handed to a scroll view) and will not be released here.
  virtual void OnUiCancel() {}

  void OnEnabled() override { RectTransform::MarkLayoutDirty(); }
  void OnDisabled() override { RectTransform::MarkLayoutDirty(); }

 private:
  friend class Canvas;
  UiRect rect_;
  UiRect clip_{-1e9f, -1e9f, 2e9f, 2e9f};
  float scale_ = 1.0f;
};

// Colour helpers shared by the widgets.
inline glm::vec4 Tinted(const Color& c, const Color& tint) {
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

}  // namespace engine
