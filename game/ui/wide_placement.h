#pragma once
// A HUD rect with a second placement for screens wider than tall. The HUD is laid out for a
// portrait phone; on a landscape screen the canvas grows with its height and width together, so a
// control placed up from the bottom edge can land on what the 3D view shows in the middle (the
// hatching stage's egg under its Kick button). While the screen is wide the rect takes this
// placement; when it is tall again, the one it was built with.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace game {

class WidePlacement : public engine::Component {
 public:
  // The wide placement, as RectTransform takes it.
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 pivot{0.5f, 0.5f};
  engine::Vector2 offset{0.0f, 0.0f};

  void OnEnabled() override { Apply(); }
  void OnFrame() override { Apply(); }

 private:
  void Apply();

  engine::Ref<engine::RectTransform> rect_;
  bool wide_ = false;
  engine::Vector2 tallMin_, tallMax_, tallPivot_, tallOffset_;
};

}  // namespace game
