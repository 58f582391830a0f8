/*
 * Checks the screen's shape on enabling and on each frame, and moves the rect only when that shape
 * flips.
 */
#include "game/ui/wide_placement.h"

#include "engine/core/game_object.h"
#include "engine/core/screen.h"

namespace game {

void WidePlacement::Apply() {
  // The built placement is captured once, before the first change, so tall can be restored
  // exactly.
  if (!rect_) {
    rect_ = gameObject()->GetComponent<engine::RectTransform>();
    engine::RectTransform* rt = rect_.get();
    if (!rt) return;
    tallMin_ = rt->anchorMin();
    tallMax_ = rt->anchorMax();
    tallPivot_ = rt->pivot();
    tallOffset_ = rt->offset();
  }
  engine::RectTransform* rt = rect_.get();
  const bool wide = engine::Screen::width() > engine::Screen::height();
  // A square screen counts as tall.
  if (!rt || wide == wide_) return;
  wide_ = wide;
  rt->SetAnchors(wide ? anchor : tallMin_, wide ? anchor : tallMax_);
  rt->SetPivot(wide ? pivot : tallPivot_);
  rt->SetOffset(wide ? offset : tallOffset_);
}

}  // namespace game
