/*
 * Places the followed point ahead of its parent by the stick's push, and turns the reference
 * object to the stick's heading.
 */
#include "game/view/camera_target.h"

#include <algorithm>

#include "engine/time/time.h"
#include "game/services/input_system.h"

namespace game {

void CameraTarget::OnFrame() {
  engine::Transform* boat = _boat.get();
  engine::Transform& self = transform();
  // With no reference, or one without a parent, the point snaps back onto its own parent without
  // easing.
  if (!boat || !boat->parent()) {
    self.SetLocalPosition(engine::Vector3(0.0f));
    return;
  }
  const float strength = InputSystem::instance ? InputSystem::instance->DirectionMagnitude() : 0.0f;
  const engine::Vector3 anchor = self.parent() ? self.parent()->position() : engine::Vector3(0.0f);
  // A radius of 2 at half strength leads by 2 units.
  const engine::Vector3 goal = anchor + boat->forward() * _radius * strength * _radius;
  const engine::Vector3 p = self.position();
  self.SetPosition(p + (goal - p) * std::clamp(_speed * engine::Time().delta, 0.0f, 1.0f));
}

void StickHeading::OnFrame() {
  const InputSystem* input = InputSystem::instance;
  // A zero direction has no heading to read, so the rotation is left untouched.
  if (!input || input->DirectionSqrMagnitude() <= 0.0f) return;
  transform().SetLocalEulerAngles(input->GetRotation({0.0f, 1.0f, 0.0f}));
}

}  // namespace game
