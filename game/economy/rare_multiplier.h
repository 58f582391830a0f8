#pragma once
#include "game/economy/stat_multiplier.h"

namespace game {

// Stored under "RareMultiplier"; its whole part is added to the weights of rare and legendary eggs.
class RareMultiplier final : public StatMultiplier {
 public:
  void OnCreated() override { LoadOwnValue(); }
  void IncreaseBy(float amount, std::string_view /*name*/ = "") override { IncreaseOwnValue(amount); }
  std::string_view GetTypeName() const override { return "RareMultiplier"; }
};

}  // namespace game
