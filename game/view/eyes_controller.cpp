#include "game/view/eyes_controller.h"

#include <algorithm>
#include <utility>

#include "engine/time/time.h"
#include "game/core/player_settings.h"
#include "game/view/cosmetic_random.h"

namespace game {

void EyesController::OnStart() {
  for (std::size_t i = 0; i < _eyes.size() && i < 2; ++i)
    if (engine::Transform* eye = _eyes[i].get()) RotateEye(*eye);
}

void EyesController::RotateEye(engine::Transform& eye) {
  const int a = CosmeticRandom().Next(-180, 180);
  engine::Ref<engine::Transform> ref = &eye;
  engine::Ref<EyesController> self(this);
  StartRoutine(Rotating(ref, {static_cast<float>(a), 0.0f, 0.0f}, [self, ref] {
    if (self && ref) self->RotateEye(*ref.get());
  }));
}

engine::Routine EyesController::Rotating(engine::Ref<engine::Transform> eye, engine::Vector3 rotation,
                                         engine::Action callback) {
  while (PlayerSettings::ReducedMotion()) co_await engine::NextFrame{};
  if (!eye) co_return;
  // Engine angles lie in [0, 360): progress starts in (-360, 0].
  engine::Vector3 progress = eye->localEulerAngles() - engine::Vector3(360.0f);
  const engine::Quaternion goal = engine::math::Euler(rotation);
  bool waited = false;
  for (;;) {
    if (PlayerSettings::ReducedMotion()) {
      co_await engine::NextFrame{};
      continue;
    }
    const float dt = engine::Time().delta;
    if (engine::math::Distance(progress, rotation) <= dt * 10.0f) break;
    const float k = std::clamp(dt * 10.0f, 0.0f, 1.0f);
    progress = engine::math::Lerp(progress, rotation, k);
    if (!eye) co_return;
    eye->SetLocalRotation(engine::math::Nlerp(eye->localRotation(), goal, k));
    co_await engine::NextFrame{};
    waited = true;
  }
  // Over at once (a long frame): the next roll begins next frame, so rolls cannot nest without end.
  if (!waited) co_await engine::NextFrame{};
  if (callback) callback();
}

}  // namespace game
