#include "game/view/eyes_controller.h"

#include <algorithm>
#include <cmath>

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
        // math::Distance, Lerp and Nlerp written out, the same operations in the same order: every
        // eye of the farm turns here every frame, and the calls were most of its cost.
        const engine::Vector3 gap = r.progress - r.rotation;
        if (std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z) <= dt * 10.0f) {
          r.phase = Phase::Settle;
          // Over at once (a long frame): the next roll begins next frame, so rolls cannot chain
          // without end.
          if (!r.waited) return;
          break;
        }
        const float k = std::clamp(dt * 10.0f, 0.0f, 1.0f);
        r.progress = r.progress + (r.rotation - r.progress) * k;
        engine::Transform* eye = r.now;
        if (!eye) {
          r.phase = Phase::Off;
          return;
        }
        const engine::Quaternion& a = eye->localRotation();
        engine::Quaternion b = r.goal;
        if (glm::dot(a, b) < 0.0f) b = -b;
        const engine::Quaternion blend(a.w + (b.w - a.w) * k, a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k,
                                       a.z + (b.z - a.z) * k);
        const float len =
            std::sqrt(blend.w * blend.w + blend.x * blend.x + blend.y * blend.y + blend.z * blend.z);
        eye->SetLocalRotation(len <= 0.0f ? engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f)
                                          : engine::Quaternion(blend.w / len, blend.x / len, blend.y / len,
                                                               blend.z / len));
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
