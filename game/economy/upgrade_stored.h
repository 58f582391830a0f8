#pragma once
// What the upgrades read back from the store after a restart, apart from the manager (which needs
// the HUD and the currency) so that it can be tested and fuzzed alone. A damaged or hand-edited
// save can hold anything under "Level<type>" and "Cost<type>": another kind reads as nothing stored,
// and a number out of range is brought back into it.
#include <string_view>

#include "engine/store/store.h"

namespace game {

// The store keys of an upgrade are these prefixes followed by its multiplier's type name.
inline constexpr const char* kUpgradeLevelPrefix = "Level";
inline constexpr const char* kUpgradeCostPrefix = "Cost";

// The level stored under "Level" + `typeName`, clamped to [0, maxLevel] (a negative maximum is 0);
// 0 when nothing is stored.
int ReadUpgradeLevel(const engine::Store& store, std::string_view typeName, int maxLevel);

// The price stored under "Cost" + `typeName`, or `firstCost` when nothing is stored. A negative
// first price (content) costs 0 and a negative stored one keeps the first price; each is logged
// ("economy: ...", naming the upgrade `name` or its type).
int ReadUpgradePrice(const engine::Store& store, std::string_view typeName, std::string_view name, int firstCost);

// The price after a purchase that reached `level`: costMultiplier x (level + 1), computed wide,
// truncated toward zero and clamped to [0, the int range].
int UpgradeCostAfter(float costMultiplier, int level);

}  // namespace game
