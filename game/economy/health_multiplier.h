#pragma once
#include "game/economy/stat_multiplier.h"

namespace game {

// Stored under "HealthMultiplier"; nothing outside the upgrades reads it.
class HealthMultiplier final : public StatMultiplier {
 public:
  void OnCreated() override { LoadOwnValue(); }
  void IncreaseBy(float amount, std::string_view /*name*/ = "") override { IncreaseOwnValue(amount); }
  std::string_view GetTypeName() const override { return "HealthMultiplier"; }
};

}  // namespace game
