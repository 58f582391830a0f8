#pragma once
// A viewport whose content scrolls vertically by dragging. The view owns its content's vertical
// offset: scrollPosition() canvas units from the top, clamped to [0, maxScroll()] where maxScroll
// is how much taller the content is than the view. Children of the view that lie wholly outside it
// are not drawn and cannot be hit; one that straddles the edge is drawn whole.
// Put it on the viewport object; the content is `content` or else the viewport's first child with
// a RectTransform. Content anchored to the top (anchors y 0, pivot y 0) scrolls as expected; give it
// a layout with fitHeight to size it to its children.
#include "engine/ui/widget.h"

namespace engine {

class ScrollView : public Widget {
 public:
  Ref<RectTransform> content;

  float scrollPosition() const { return scroll_; }
  void SetScrollPosition(float units);
  float maxScroll();

  bool HandlesPointer() const override { return true; }
  void OnUiPress(Vector2 position) override;
  void OnUiDrag(Vector2 position) override;

 private:
  RectTransform* Content();

  float scroll_ = 0.0f;
  float pressScroll_ = 0.0f;
  float pressY_ = 0.0f;
};

}  // namespace engine
