/*
 * Feeds the on-screen stick each frame from the pad, or from the keys while the pad rests, and
 * presses the close button of the topmost active HUD panel that has one. The two jobs share
 * nothing: the first needs only the joystick reference, the second only the GlobalUI instance.
 */
#include "game/services/device_input.h"

#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/ui/global_ui.h"

namespace game {
namespace {

using engine::Input;
using engine::Key;

engine::Vector2 KeyAxes() {
  engine::Vector2 a{0.0f, 0.0f};
  // Opposite keys cancel out; up and right together give (1, 1), length about 1.41, passed on
  // without normalizing.
  if (Input::KeyHeld(Key::Left) || Input::KeyHeld(Key::A)) a.x -= 1.0f;
  if (Input::KeyHeld(Key::Right) || Input::KeyHeld(Key::D)) a.x += 1.0f;
  if (Input::KeyHeld(Key::Up) || Input::KeyHeld(Key::W)) a.y += 1.0f;
  if (Input::KeyHeld(Key::Down) || Input::KeyHeld(Key::S)) a.y -= 1.0f;
  return a;
}

// An active button named Close... under `t`, depth first.
engine::Button* CloseButtonUnder(engine::Transform& t) {
  for (engine::Transform* child : t.children()) {
    engine::GameObject* o = child->gameObject();
    // An inactive object hides its whole subtree from the search.
    if (!o->activeSelf()) continue;
    if (std::string_view(o->name()).starts_with("Close"))
      if (auto* b = o->GetComponent<engine::Button>()) return b;
    if (engine::Button* b = CloseButtonUnder(*child)) return b;
  }
  return nullptr;
}

}  // namespace

void DeviceInput::OnFrame() {
  engine::Joystick* stick = joystick.get();
  if (!stick) return;
  engine::Vector2 axes = Input::PadAxis();
  const float len = std::sqrt(axes.x * axes.x + axes.y * axes.y);
  // A pad at (0.1, 0.1) has length 0.14 and yields to the keys. With no key held these give zero,
  // which brings the stick back to rest.
  if (len <= kPadDeadZone) axes = KeyAxes();
  stick->SetExternalAxes(axes);
}

bool CloseOpenPanel() {
  GlobalUI* ui = GlobalUI::instance;
  if (!ui) return false;
  const auto& panels = ui->transform().children();
  // Later panels draw over earlier ones: the top one closes first.
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    engine::GameObject* panel = (*it)->gameObject();
    if (!panel->activeSelf()) continue;
    // An active panel without a close button is passed over for the one beneath it.
    if (engine::Button* close = CloseButtonUnder(**it)) {
      close->OnClick.Raise();
      return true;
    }
  }
  return false;
}

}  // namespace game
