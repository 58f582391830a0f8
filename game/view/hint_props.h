#pragma once
// Pointer props for showing the player what to do.
//
// HandCreative: a hand picture on the interface that follows the pointer and presses ("Down") and
// lifts ("Up") with it; the A key hides it for good. With reduced motion it holds still.
//
// FingerTaker: an object the finger drags around at the configured camera distance in front of
// `camera`, raising OnMouseD while dragged and OnMouseU when let go.
#include "engine/anim/animator.h"
#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace game {

class HandCreative : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;

  void OnFrame() override;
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
