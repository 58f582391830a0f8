/*
 * Turns the joystick's axes into directions, angles and magnitudes, and passes pointer presses on
 * to listeners. The stick readings all go through Axes, while the lock is tested only by
 * GetDirection and GetRotation.
 */
#include "game/services/input_system.h"

#include <cmath>

#include "engine/core/scene.h"
#include "engine/ui/joystick.h"

namespace game {

void InputSystem::OnCreated() {
  if (instance && instance != this) engine::Destroy(instance);
  instance = this;
  _active = true;
}

void InputSystem::OnRemoved() {
  // A replaced instance may be removed after its successor took over, so only the current one
  // clears the pointer.
  if (instance == this) instance = nullptr;
}

engine::Vector2 InputSystem::Axes() const {
  const engine::Joystick* stick = joystick.get();
  return stick ? engine::Vector2(stick->Horizontal(), stick->Vertical()) : engine::Vector2(0.0f, 0.0f);
}

engine::Vector3 InputSystem::GetDirection(const engine::Vector3& firstAxis, const engine::Vector3& secondAxis) const {
  if (!_active) return engine::Vector3(0.0f);
  const engine::Vector2 a = Axes();
  return firstAxis * a.x + secondAxis * a.y;
}

engine::Vector3 InputSystem::GetRotation(const engine::Vector3& axis) const {
  if (!_active) return engine::Vector3(0.0f);
  const engine::Vector2 a = Axes();
  // x comes first so that the angle is measured from up: (1, 0) gives 90, a resting stick 0.
  const float degrees = std::atan2(a.x, a.y) * (180.0f / 3.14159265358979f);
  return axis * degrees;
}

float InputSystem::DirectionSqrMagnitude() const {
  const engine::Vector2 a = Axes();
  return a.x * a.x + a.y * a.y;
}

float InputSystem::DirectionMagnitude() const { return std::sqrt(DirectionSqrMagnitude()); }

void InputSystem::PointerDown() {
  // Listeners run before the flag changes, so GetPointerDrag still returns the old value to them.
  OnPointerDown.Raise();
  onDrag = true;
}

void InputSystem::PointerUp() {
  OnPointerUp.Raise();
  onDrag = false;
}

}  // namespace game
