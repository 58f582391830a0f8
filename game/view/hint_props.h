#pragma once
// Pointer props for showing the player what to do.
//
// HandCreative: a hand picture on the interface that follows the pointer and presses ("Down") and
// lifts ("Up") with it; the A key hides it for good. With reduced motion it holds still.
//
// FingerTaker: an object the finger drags around at the configured camera distance in front of
// `camera`, raising OnMouseD while dragged and OnMouseU when let go.
//
// PointingHint: the first-run sign on the farm, a hand over the first egg pointing down at it. Its
// model (`_hand`, a child) bobs up and down; held by the finger (SetHeld, from a FingerTaker's
// callbacks) it stops and grows a little. Dismiss takes it away, and so does the egg it points at
// going (hatched, or never there for a player past the tutorial). With reduced motion it holds still.
#include "engine/anim/animator.h"
#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class HandCreative : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;

  void OnFrame() override;
};

class PointingHint : public engine::Component {
 public:
  static constexpr float kBob = 0.12f;       // units up and down
  static constexpr float kBobRate = 3.0f;    // radians per second
  static constexpr float kHeldScale = 1.2f;

  engine::Ref<engine::Transform> _hand;
  engine::Ref<engine::GameObject> _egg;  // what it points at

  void SetHeld(bool held);
  bool Held() const { return held_; }
  void Dismiss();

  void OnStart() override;
  void OnFrame() override;

 private:
  bool held_ = false;
  engine::Vector3 rest_{0.0f};
  engine::Vector3 restScale_{1.0f};
};

class FingerTaker : public engine::Component {
 public:
  engine::Ref<engine::Camera> camera;
  engine::Event<> OnMouseD;
  engine::Event<> OnMouseU;

  void OnPointerDrag() override;
  void OnPointerRelease() override;
};

}  // namespace game
