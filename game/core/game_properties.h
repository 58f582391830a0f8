#pragma once
// The rarity table: three records indexed by rarity number (0 Usual, 1 Rare, 2 Legendary), each
// describing the rarity of its index. The table owns the records; eggs point at them.
#include <array>

#include <nlohmann/json_fwd.hpp>

#include "game/core/rare_type.h"
#include "game/core/rare_type_class.h"

namespace game {

class GameProperties {
 public:
  // Plain records named after their rarity, with no odds: a table to fill from tuning.
  GameProperties();
  explicit GameProperties(const std::array<RareTypeClass, kRareTypeCount>& rareTypes);

  // Reads the "rarities" array of the tuning (three records in rarity order). A record with missing
  // or wrong fields is logged and keeps its defaults, so the game still starts.
  static GameProperties FromJson(const nlohmann::json& tuning);

  // Callers pass rarity numbers made by the game; anything else is a programming mistake.
  const RareTypeClass& GetType(int index) const;
  RareTypeClass& MutableType(int index);
  int GetMutationPercent(int rare) const { return GetType(rare).MutationPercent; }

 private:
  std::array<RareTypeClass, kRareTypeCount> _rareTypes;
};

}  // namespace game
