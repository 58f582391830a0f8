/*
 * Turns whatever an upgrade left in the store into a usable level and price, and works out the
 * price of the next purchase. Both readers build their key from a prefix and the multiplier's type
 * name, and they only read: a corrected value is not written back.
 */
#include "game/economy/upgrade_stored.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/log/log.h"

namespace game {
namespace {

constexpr const char* kModule = "economy";

std::string Key(const char* prefix, std::string_view typeName) { return prefix + std::string(typeName); }

}  // namespace

int ReadUpgradeLevel(const engine::Store& store, std::string_view typeName, int maxLevel) {
  const int stored = store.GetInt(Key(kUpgradeLevelPrefix, typeName), 0);
  const int highest = maxLevel < 0 ? 0 : maxLevel;
  if (stored < 0) return 0;
  return stored > highest ? highest : stored;
}

int ReadUpgradePrice(const engine::Store& store, std::string_view typeName, std::string_view name, int firstCost) {
  if (firstCost < 0) {
    engine::LogWarning(kModule, "upgrade " + std::string(name) + " has a negative price; it costs 0");
    firstCost = 0;
  }
  const int stored = store.GetInt(Key(kUpgradeCostPrefix, typeName), firstCost);
  if (stored < 0) {
    engine::LogWarning(kModule, "stored price of " + std::string(typeName) + " is negative; the first price is kept");
    return firstCost;
  }
  return stored;
}

int UpgradeCostAfter(float costMultiplier, int level) {
  // A multiplier of 2.5 at level 3 gives 2.5 x 4 = 10. Adding 1 in double also keeps level INT_MAX
  // from overflowing.
  const double cost = static_cast<double>(costMultiplier) * (static_cast<double>(level) + 1.0);
  // NaN and oversized results are caught before the cast to int, which is undefined for them.
  if (std::isnan(cost) || cost <= 0.0) return 0;
  if (cost >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(cost);
}

}  // namespace game
