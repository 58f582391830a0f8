/*
 * Drops rumbles that are switched off, deviceless, non-finite or not positive, and caps strength
 * at 1 and duration at 5000 ms.
 */
#include "game/services/haptics.h"

#include <algorithm>
#include <cmath>

#include "game/core/game_config.h"

namespace game {

void Haptics::Rumble(float strength, int ms) {
  if (!GameConfig::HasVibration() || !_device) return;
  if (!std::isfinite(strength) || strength <= 0.0f || ms <= 0) return;
  _device(std::min(strength, 1.0f), std::min(ms, 5000));
}

}  // namespace game
