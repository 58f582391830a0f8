/*
 * Keeps three on/off settings in static fields backed by the preference store: each setter updates
 * its field and writes 1 or 0, and Load refreshes the fields, taking only a stored 1 as on.
 */
#include "game/core/player_settings.h"

#include "engine/store/store.h"

namespace game {

void PlayerSettings::SetLeftHanded(bool on) {
  _leftHanded = on;
  engine::Prefs().SetInt(kLeftHandedKey, on ? 1 : 0);
}

void PlayerSettings::SetReducedMotion(bool on) {
  _reducedMotion = on;
  engine::Prefs().SetInt(kReducedMotionKey, on ? 1 : 0);
}

void PlayerSettings::SetShowTouches(bool on) {
  _showTouches = on;
  engine::Prefs().SetInt(kShowTouchesKey, on ? 1 : 0);
}

void PlayerSettings::Load() {
  _leftHanded = engine::Prefs().GetInt(kLeftHandedKey, 0) == 1;
  _reducedMotion = engine::Prefs().GetInt(kReducedMotionKey, 0) == 1;
  _showTouches = engine::Prefs().GetInt(kShowTouchesKey, 0) == 1;
}

}  // namespace game
