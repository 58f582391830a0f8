/*
 * Each physics step closes part of the gap between the rig's present placement and the goals made
 * from FollowingTarget and CameraConfig. OnStart records the starting framing those goals build
 * on, so it has to run before OnStep or Calculate. Show clears FollowingTarget, which halts the
 * easing and leaves the rig's position to MovementSystem; the arrival action then starts the delay
 * that restores the target. The shake routine only writes _shaking, which OnStep adds to the rig's
 * position.
 */
#include "game/view/camera_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/time/time.h"
#include "game/core/player_settings.h"
#include "game/services/movement_system.h"
#include "game/view/camera_config.h"

namespace game {
namespace {

using engine::Vector3;

// A direction drawn uniformly over the sphere.
Vector3 UnitVector(engine::SystemRandom& random) {
  constexpr float kTau = 6.28318530718f;
  const float z = static_cast<float>(random.NextDouble() * 2.0 - 1.0);
  const float a = static_cast<float>(random.NextDouble()) * kTau;
  // Height and angle are both uniform, which covers the sphere evenly; a height of 0.6 gives a
  // ring of radius 0.8. The max keeps rounding from putting a negative number under the root.
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

}  // namespace

void CameraController::OnStart() {
  engine::Camera* cam = Cam.get();
  mainTransform = &transform();
  resetTarget = FollowingTarget;
  startEulerRotation = transform().localEulerAngles();
  if (!cam) return;
  camTransform = &cam->transform();
  _startFov = cam->fieldOfView;
  // The view starts where the camera was framed; easing from 0 would give a first frame without a
  // projection (and every pointer ray of it broken).
  _currentFov = _startFov;
  _targetFov = _startFov;
  const float distance = CameraConfig::instance ? CameraConfig::instance->Distance : 0.0f;
  cam->transform().SetLocalPosition(-(cam->transform().forward() * distance));
  // Later goals use only the direction of this position; its length is replaced by the current
  // Distance.
  startCamPosition = cam->transform().localPosition();
}

void CameraController::OnStep() {
  engine::Camera* cam = Cam.get();
  const CameraConfig* c = CameraConfig::instance;
  const float s = engine::Time().fixedDelta;
  engine::Transform* target = FollowingTarget.get();
  if (target && c && cam) {
    // The share of the gap closed in this step: 0.02 s at speed 5 closes a tenth. The clamp stops
    // a long step or high speed from overshooting the goal.
    const float k = std::clamp(s * c->SpeedMoving, 0.0f, 1.0f);
    const Vector3 p = transform().position();
    transform().SetPosition(p + (target->position() - p) * k + _shaking);
    engine::Transform& camT = cam->transform();
    const Vector3 goal = engine::math::Normalized(startCamPosition) * c->Distance + c->OffsetPosition;
    camT.SetLocalPosition(camT.localPosition() + (goal - camT.localPosition()) * k);
    transform().SetLocalRotation(engine::math::Nlerp(transform().localRotation(),
                                                     engine::math::Euler(startEulerRotation + c->OffsetRotation),
                                                     std::clamp(s * c->SpeedMoving * 0.5f, 0.0f, 1.0f)));
  }
  // Outside the block above, so the field of view keeps easing during a flight, when nothing is
  // followed.
  _currentFov += (_targetFov - _currentFov) * std::clamp(2.0f * s, 0.0f, 1.0f);
  if (cam) cam->fieldOfView = _currentFov;
  // Lowered after the easing, so a widening of 6 degrees takes about 2 seconds to leave the
  // target.
  _targetFov = std::max(_startFov, _targetFov - 3.0f * s);
}

void CameraController::IncreaseFOV(float amount) { _targetFov = _startFov + amount; }

void CameraController::Shake() {
  // Ends a running shake first, so two routines never write _shaking in turn. A routine stopped
  // midway leaves its last offset behind, hence the reset in the branch below.
  StopAllRoutines();
  if (PlayerSettings::ReducedMotion()) {
    _shaking = Vector3(0.0f);
    return;
  }
  shake_ = StartRoutine(Shaking());
}

engine::Routine CameraController::Shaking() {
  _shaking = Vector3(0.0f);
  float currentShaking = kShakeStrength;
  const float speed = kShakeRate;
  // With a step of 0.02 s each pass takes 0.08 off 0.7, so the ninth pass goes below zero and is
  // the last, about 0.45 s in all. The first offset is 0.062 long.
  do {
    // The physics step time, although the routine keeps its own pace.
    currentShaking -= engine::Time().fixedDelta * speed;
    _shaking = UnitVector(random_) * currentShaking * 0.1f;
    co_await engine::WaitForSeconds{kShakeWait};
  } while (currentShaking > 0.0f);
  // Over: the rig goes back to following exactly.
  _shaking = Vector3(0.0f);
}

// Reaches the same goals as OnStep but leaves the field of view and the shake alone. Without a
// config only the position is set.
void CameraController::Calculate() {
  const CameraConfig* c = CameraConfig::instance;
  if (engine::Transform* target = FollowingTarget.get()) transform().SetPosition(target->position());
  if (!c) return;
  if (engine::Camera* cam = Cam.get())
    cam->transform().SetLocalPosition(engine::math::Normalized(startCamPosition) * c->Distance + c->OffsetPosition);
  transform().SetLocalRotation(engine::math::Euler(startEulerRotation + c->OffsetRotation));
}

// On arrival: wait `delay` seconds, then follow `back` again.
engine::Action CameraController::ReturnAfter(engine::Ref<engine::Transform> back, float delay) {
  // The action and its delay can outlive the rig, so they hold a Ref and look it up again before
  // use.
  engine::Ref<CameraController> self(this);
  return [self, back, delay] {
    if (!MovementSystem::instance) return;
    MovementSystem::instance->Delay(delay, [self, back] {
      if (CameraController* rig = self.get()) rig->FollowingTarget = back;
    });
  };
}

bool CameraController::CutFlight(const engine::Vector3& at, const engine::Action& arrived) {
  if (!PlayerSettings::ReducedMotion()) return false;
  // An earlier flight is ended first, or it would carry the rig away from `at`. Both callers have
  // already checked that the instance exists.
  MovementSystem::instance->KillPositionTask(transform());
  transform().SetPosition(at);
  arrived();
  return true;
}

void CameraController::Show(engine::Transform& target, float delay) {
  // Whatever is followed at this moment is what the rig returns to, so it is saved before the
  // reset. CameraShows starts a show only once the previous one has handed its target back.
  engine::Ref<engine::Transform> back = FollowingTarget;
  FollowingTarget.reset();
  MovementSystem* ms = MovementSystem::instance;
  if (!ms) return;
  engine::Action arrived = ReturnAfter(back, delay);
  if (CutFlight(target.position(), arrived)) return;
  ms->MoveToWorld(transform(), target, MovementSystem::Towards, kShowSpeed, std::move(arrived), 0.0f);
}

void CameraController::Show(const engine::Vector3& target, float delay) {
  engine::Ref<engine::Transform> back = FollowingTarget;
  FollowingTarget.reset();
  MovementSystem* ms = MovementSystem::instance;
  if (!ms) return;
  engine::Action arrived = ReturnAfter(back, delay);
  if (CutFlight(target, arrived)) return;
  ms->MoveToWorld(transform(), target, MovementSystem::Towards, kShowSpeed, std::move(arrived), 0.0f, true);
}

}  // namespace game
