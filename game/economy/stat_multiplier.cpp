#include "game/economy/stat_multiplier.h"

#include "engine/store/store.h"

namespace game {

void StatMultiplier::Load(std::string_view name) { multiplier = engine::Prefs().GetFloat(name, multiplier); }

void StatMultiplier::IncreaseBy(float amount, std::string_view name) {
  const float value = engine::Prefs().GetFloat(name, multiplier);
  multiplier = value + amount;
  engine::Prefs().SetFloat(name, multiplier);
  OnMultiplierChanged.Raise(this);
}

}  // namespace game
