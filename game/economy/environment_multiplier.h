#pragma once
#include "game/economy/stat_multiplier.h"

namespace game {

// Stored under "EnvironmentMultiplier"; its whole part is the scenery pack shown.
class EnvironmentMultiplier final : public StatMultiplier {
 public:
  void OnCreated() override { LoadOwnValue(); }
  void IncreaseBy(float amount, std::string_view /*name*/ = "") override { IncreaseOwnValue(amount); }
  std::string_view GetTypeName() const override { return "EnvironmentMultiplier"; }
};

}  // namespace game
