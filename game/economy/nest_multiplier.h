#pragma once
#include "game/economy/stat_multiplier.h"

namespace game {

// Stored under "NestMultiplier"; its whole part is the number of open nests.
class NestMultiplier final : public StatMultiplier {
 public:
  void OnCreated() override { LoadOwnValue(); }
  void IncreaseBy(float amount, std::string_view /*name*/ = "") override { IncreaseOwnValue(amount); }
  std::string_view GetTypeName() const override { return "NestMultiplier"; }
};

}  // namespace game
