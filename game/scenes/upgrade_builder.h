#pragma once
// The upgrade window and its seller: one row per upgrade of the tuning's "upgrades" list (name,
// price, level bar, purchase button), opened by the HUD's "UpgradeButton" and closed by its cross,
// and the UpgradeManager selling them for the farm's money. The rarer-eggs row also shows the egg
// odds now and after the purchase.
//
// Stable object names: "UpgradeWindow" (the window), "CloseUpgradeWindow", and per upgrade
// "Upgrade" + T (its row) and "Buy" + T (its purchase button), T being the multiplier's type name.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Scene;
}

namespace game {

class AnimalManager;
class CurrencySystem;
class GameProperties;
class StatMultiplier;
class UpgradeManager;

// One upgrade as the tuning describes it.
struct UpgradeTuning {
  std::string multiplier;  // the type name of the multiplier it raises
  std::string name;
  int maxLevel = 1;
  int cost = 0;
  float costMultiplier = 1.0f;
  float delta = 1.0f;
};

// The tuning's "upgrades" list; entries that cannot be read are logged and left out.
std::vector<UpgradeTuning> UpgradesFromTuning(const nlohmann::json& tuning);

// "Usual 71% · Rare 25% · Legendary 4%": the rarity names of the table with their chances.
std::string EggOddsText(const GameProperties& properties, const std::array<double, 3>& chances);

struct UpgradeWindowSetup {
  std::vector<UpgradeTuning> upgrades;
  std::vector<StatMultiplier*> multipliers;  // the scene's multipliers, found by type name
  CurrencySystem* currency = nullptr;
  AnimalManager* animals = nullptr;         // for the egg odds of the rarer-eggs row
  const GameProperties* properties = nullptr;
};

// Fills the HUD's "UpgradeWindow" and adds the manager; null (logged) without a HUD to put it on.
UpgradeManager* BuildUpgradeWindow(engine::Scene& scene, const UpgradeWindowSetup& setup);

}  // namespace game
