#pragma once
// The tuning of one rarity: egg odds, mutation threshold, skip price, ripening time, label colour and
// egg picture. The rarity table owns these records; eggs hold pointers to them, never copies.
#include <string>

#include "engine/math/math.h"
#include "game/core/rare_type.h"

namespace game {

class RareTypeClass {
 public:
  std::string TypeName;
  RareType Type = RareType::Usual;
  int MutationPercent = 0;
  int SpawnChance = 0;
  int SkipCost = 0;
  float StockTime = 0.0f;
  engine::Color TextColor = engine::Color::White();
  // Icon id of the egg picture; the renderer owns the pixels.
  std::string EggSprite;
};

}  // namespace game
