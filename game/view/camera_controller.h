#pragma once
// The camera rig: an object carrying this component with the camera as its child. Every physics
// step the rig eases toward the object it follows, the camera toward the configured distance and
// offset, and the rig's angles toward its starting angles plus the configured offset (CameraConfig).
// On top of that: a moment of wider view (IncreaseFOV), a shake, a flight to a point of interest
// and back (Show), and a change of what is followed.
//
// The field of view starts at the camera's own and never passes through 0, and a shake leaves no
// offset behind when it ends. With reduced motion on (PlayerSettings) shakes do nothing and
// flights land on their target at once.
#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/random/random.h"

namespace game {

class CameraController : public engine::Component {
 public:
  static constexpr float kShowSpeed = 12.0f;      // units per second
  static constexpr float kShakeWait = 0.05f;      // seconds between offsets
  static constexpr float kShakeStrength = 0.7f;
  static constexpr float kShakeRate = 4.0f;       // strength lost per second of step time

  engine::Ref<engine::Camera> Cam;                   // set by the scene, a child of the rig
  engine::Ref<engine::Transform> FollowingTarget;    // set by the scene; may be absent

  engine::Vector3 startCamPosition{0.0f};
  engine::Vector3 startEulerRotation{0.0f};
  engine::Ref<engine::Transform> mainTransform;
  engine::Ref<engine::Transform> camTransform;
  engine::Ref<engine::Transform> resetTarget;

  // The target field of view becomes the starting one plus `amount` (degrees); it then falls back
  // by 3 degrees per second of step time, never below the starting one.
  void IncreaseFOV(float amount);
  // Restarts the shake from full strength.
  void Shake();
  // Places rig and camera on their goals at once, without easing.
  void Calculate();
  // Fly to the object (chased while it moves) or the point, stay `delay` seconds, then follow again
  // what was followed before.
  void Show(engine::Transform& target, float delay);
  void Show(const engine::Vector3& target, float delay);
  void SetTarget(engine::Transform* target) { FollowingTarget = target; }
  void ResetTarget() { FollowingTarget = resetTarget; }

  const engine::Vector3& shaking() const { return _shaking; }
  float startFov() const { return _startFov; }
  float currentFov() const { return _currentFov; }
  float targetFov() const { return _targetFov; }
  bool isShaking() const { return IsRunning(shake_); }

  void OnStart() override;
  void OnStep() override;

 private:
  engine::Routine Shaking();
  engine::Action ReturnAfter(engine::Ref<engine::Transform> back, float delay);
  // With reduced motion: the rig lands on `at` at once and `arrived` runs; false otherwise.
  bool CutFlight(const engine::Vector3& at, const engine::Action& arrived);

  engine::Vector3 _shaking{0.0f};
  float _startFov = 0.0f;
  float _currentFov = 0.0f;
  float _targetFov = 0.0f;
  engine::RoutineHandle shake_;
  // Its own stream: a shake must not change what the farm's draws give.
  engine::SystemRandom random_;
};

}  // namespace game
