#pragma once
// The root of a screen-space UI: it scales a layout made for its reference resolution to the
// screen and keeps the rect of every active UI object under it.
//
// Layout runs lazily (when the pointer is routed, when the UI packet is built, or when a rect is
// read) and only when a rect, a layout container, the set of active UI objects or the screen size
// changed since the last one. It keeps its lists between layouts, so a steady UI allocates nothing.
// Objects under the canvas without a RectTransform are skipped with their children.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class UiSystem;
class Widget;
class GameObject;

class Canvas : public Component {
 public:
  const Vector2& referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vector2 r);
  // 0 scales by width, 1 by height, in between a blend (in log space, so 0.5 is the geometric mean).
  float match() const { return match_; }
  void SetMatch(float m);
  // When set, the scale is instead the smaller of the two ratios, so the whole reference rect fits
  // on any screen: a layout made for one shape of phone keeps its sheets inside a narrower phone
  // and a landscape window.
  bool fitInside() const { return fitInside_; }
  void SetFitInside(bool fit);
  // Canvases draw in ascending order (ties in the order they were enabled); the last is on top
  // and gets the pointer first.
  int sortOrder() const { return sortOrder_; }
  void SetSortOrder(int order);

  // Pixels per canvas unit for a screen of w x h pixels.
  float ScaleFor(int w, int h) const;
  float scaleFactor();

  void EnsureLayout();

  // Every live widget in drawing order (parents before children, siblings in order, a widget's
  // object's components in order), as of the last layout.
  std::span<Widget* const> widgets() const { return widgets_; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Layout();
  void Visit(GameObject* object, RectTransform* rt, UiRect rect, const UiRect& clip);

  Vector2 reference_{1080.0f, 1920.0f};
  float match_ = 0.5f;
  bool fitInside_ = false;
  int sortOrder_ = 0;
  Ref<UiSystem> system_;

  std::uint64_t laidOutVersion_ = 0;
  int laidOutW_ = 0, laidOutH_ = 0;
  float scale_ = 1.0f;
  std::vector<Widget*> widgets_;
};

}  // namespace engine
