#include "game/view/eyes_controller.h"

#include <algorithm>

#include "engine/time/time.h"
#include "game/core/player_settings.h"
#include "game/view/cosmetic_random.h"

namespace game {

void EyesController::OnStart() {
  for (std::size_t i = 0; i < _eyes.size() && i < 2; ++i)
    if (engine::Transform* eye = _eyes[i].get()) RotateEye(*eye);
}

void EyesController::RotateEye(engine::Transform& eye) {
  Roll* roll = nullptr;
  for (Roll& r : rolls_)
    if (r.eye.get() == &eye || (!roll && r.phase == Roll::Phase::Off)) roll = &r;
  if (!roll) return;
  roll->eye = &eye;
  roll->now = &eye;
  roll->phase = Roll::Phase::Draw;
  roll->steppedFrame = engine::Time().frame;
  Step(*roll);
}

void EyesController::OnFrame() {
  const std::int64_t frame = engine::Time().frame;
  // The eyes are looked up again only once some object has gone: every eye turns every frame.
  if (engine::Object::Removals() != removalsSeen_) {
    removalsSeen_ = engine::Object::Removals();
    for (Roll& roll : rolls_) roll.now = roll.eye.get();
  }
  for (Roll& roll : rolls_) {
    // A roll started this frame has had its step.
    if (roll.phase == Roll::Phase::Off || roll.steppedFrame == frame) continue;
    roll.steppedFrame = frame;
    Step(roll);
  }
}

void EyesController::Step(Roll& r) {
  using Phase = Roll::Phase;
  for (;;) {
    switch (r.phase) {
      case Phase::Off:
        return;
      case Phase::Draw:
        r.rotation = {static_cast<float>(CosmeticRandom().Next(-180, 180)), 0.0f, 0.0f};
        r.phase = Phase::Hold;
        [[fallthrough]];
      case Phase::Hold: {
        if (PlayerSettings::ReducedMotion()) return;
        const engine::Transform* eye = r.now;
        if (!eye) {
          r.phase = Phase::Off;
          return;
        }
        // Engine angles lie in [0, 360): progress starts in (-360, 0].
        r.progress = eye->localEulerAngles() - engine::Vector3(360.0f);
        r.goal = engine::math::Euler(r.rotation);
        r.waited = false;
        r.phase = Phase::Turn;
        [[fallthrough]];
      }
      case Phase::Turn: {
        if (PlayerSettings::ReducedMotion()) return;
        const float dt = engine::Time().delta;
        // Every eye of the farm turns here every frame: the math below is inline (math.h).
        if (engine::math::Distance(r.progress, r.rotation) <= dt * 10.0f) {
          r.phase = Phase::Settle;
          // Over at once (a long frame): the next roll begins next frame, so rolls cannot chain
          // without end.
          if (!r.waited) return;
          break;
        }
        const float k = std::clamp(dt * 10.0f, 0.0f, 1.0f);
        r.progress = engine::math::Lerp(r.progress, r.rotation, k);
        engine::Transform* eye = r.now;
        if (!eye) {
          r.phase = Phase::Off;
          return;
        }
        eye->SetLocalRotation(engine::math::Nlerp(eye->localRotation(), r.goal, k));
        r.waited = true;
        return;
      }
      case Phase::Settle:
        if (!r.now) {
          r.phase = Phase::Off;
          return;
        }
        r.phase = Phase::Draw;
        break;
    }
  }
}

}  // namespace game
