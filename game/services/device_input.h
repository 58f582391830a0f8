#pragma once
// Play without a touch screen. DeviceInput drives the on-screen stick from a gamepad's left stick
// or from the arrow keys / WASD while no finger holds it. The app maps the pad's buttons: A taps
// what the pointer is over (a press and release of the pointer), B closes the open panel, as
// Escape does (Escape quits only when no panel was open).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/joystick.h"

namespace game {

class DeviceInput : public engine::Component {
 public:
  static constexpr float kPadDeadZone = 0.2f;

  engine::Ref<engine::Joystick> joystick;

  void OnFrame() override;
};

// Closes the panel drawn on top of the HUD, through its own close button, as a tap on it would.
// False when no panel was open.
bool CloseOpenPanel();

}  // namespace game
