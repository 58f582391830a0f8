#pragma once
// A saved egg as the farm save reads it back, ready for the population manager to lay again.
#include <memory>

namespace game {

struct AnimalData;
class RareTypeClass;

struct EggData {
  // The rarity table's record for the saved rarity; never null in a loaded egg.
  const RareTypeClass* RareType = nullptr;
  // Seconds left, already reduced by the time the game was closed. Not clamped: below zero the egg
  // ripens in its first frame.
  float Timer = 0.0f;
  int NestIndex = 0;
  std::shared_ptr<AnimalData> Parent1;
  std::shared_ptr<AnimalData> Parent2;
};

}  // namespace game
