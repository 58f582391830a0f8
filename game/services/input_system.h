#pragma once
// The player's stick and pointer as game input: the on-screen joystick's two axes turned into a
// direction or a turn about an axis (both zero while locked), and a process-wide flag telling
// whether the pointer is held between PointerDown and PointerUp.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Joystick;
}

namespace game {

class InputSystem : public engine::Component {
 public:
  inline static InputSystem* instance = nullptr;

  engine::Event<> OnPointerDown;
  engine::Event<> OnPointerUp;
  // Set by the scene. A missing stick reads as resting: both axes 0.
  engine::Ref<engine::Joystick> joystick;

  // firstAxis x h + secondAxis x v; zero while locked.
  engine::Vector3 GetDirection(const engine::Vector3& firstAxis, const engine::Vector3& secondAxis) const;
  // axis x atan2(h, v) in degrees: 0 with the knob up, 90 to the right, -90 to the left; zero
  // while locked.
  engine::Vector3 GetRotation(const engine::Vector3& axis) const;
  // How far the knob is pushed; the lock does not hide it.
  float DirectionSqrMagnitude() const;
  float DirectionMagnitude() const;

  void PointerDown();
  void PointerUp();
  void Lock() { _active = false; }
  void Unlock() { _active = true; }
  static bool GetPointerDrag() { return onDrag; }

  void OnCreated() override;
  void OnRemoved() override;

 private:
  engine::Vector2 Axes() const;

  bool _active = false;
  // Shared by every instance and outlives them.
  inline static bool onDrag = false;
};

}  // namespace game
