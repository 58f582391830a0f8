#pragma once
#include "game/economy/stat_multiplier.h"

namespace game {

// Stored under "IncomeMultiplier"; nothing outside the upgrades reads it; sale prices are flat.
class IncomeMultiplier final : public StatMultiplier {
 public:
  void OnCreated() override { LoadOwnValue(); }
  void IncreaseBy(float amount, std::string_view /*name*/ = "") override { IncreaseOwnValue(amount); }
  std::string_view GetTypeName() const override { return "IncomeMultiplier"; }
};

}  // namespace game
