/*
 * Turns a drag into a scroll position in canvas units, which SetScrollPosition clamps and writes
 * to the content's vertical offset. A drag is measured from the values OnUiPress stored, so a
 * press must come first.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

RectTransform* ScrollView::Content() {
  if (!content) {
    for (Transform* t : transform().children())
      if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) {
        // Stored in the public field, so later calls skip the search while it is set.
        content = rt;
        break;
      }
  }
  return content.get();
}

float ScrollView::maxScroll() {
  RectTransform* c = Content();
  RectTransform* own = gameObject()->GetComponent<RectTransform>();
  if (!c || !own) return 0.0f;
  const float viewH = own->rect().h;
  const float contentH = c->rect().h;
  const float s = scale() > 0.0f ? scale() : 1.0f;
  // Pixel heights become canvas units: content of 3000 and a view of 1000 at scale 2 leave 1000 to
  // scroll.
  return std::max(0.0f, (contentH - viewH) / s);
}

void ScrollView::SetScrollPosition(float units) {
  // A NaN would pass through std::clamp and end up in the layout.
  if (!std::isfinite(units)) return;
  scroll_ = std::clamp(units, 0.0f, maxScroll());
  // Negative because y points down: scrolling further moves the content up.
  if (RectTransform* c = Content()) c->SetOffset({c->offset().x, -scroll_});
}

void ScrollView::OnUiPress(Vector2 position) {
  pressScroll_ = scroll_;
  pressY_ = position.y;
}

void ScrollView::OnUiDrag(Vector2 position) {
  const float s = scale() > 0.0f ? scale() : 1.0f;
  // Dragging up pulls the content up, i.e. scrolls further down the page.
  SetScrollPosition(pressScroll_ + (pressY_ - position.y) / s);
}

}  // namespace engine
