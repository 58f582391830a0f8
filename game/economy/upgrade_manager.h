#pragma once
// Sells the upgrades: each raises one stat multiplier by a fixed step per purchase, up to a maximum
// level, at a price that grows with the level. Levels and prices live in the store ("Level" and
// "Cost" followed by the multiplier's type name); the multiplier keeps its own value. The manager
// keeps one UpgradePanelUI per upgrade up to date whenever money is spent or earned, and lights the
// HUD's attention mark while some upgrade below its maximum is affordable.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/economy/upgrade_stored.h"

namespace game {

class CurrencySystem;
class StatMultiplier;
class UpgradePanelUI;

struct UpgradeType {
  engine::Ref<game::StatMultiplier> StatMultiplier;
  engine::Ref<UpgradePanelUI> UpgradePanel;
  int MaxLevel = 1;
  // The price of the first purchase; afterwards the stored or computed price.
  int Cost = 0;
  // The price after a purchase that reached level L is CostMultiplier x (L + 1).
  float CostMultiplier = 1.0f;
  float DeltaStatMultiplier = 1.0f;
  std::string Name;
  // Optional: what the multiplier at a value means to the player (the egg odds), shown on the row
  // for now and for the next level.
  std::function<std::string(float multiplier)> Describe;
};

class UpgradeManager : public engine::Component {
 public:
  static constexpr const char* LEVEL = kUpgradeLevelPrefix;
  static constexpr const char* COST = kUpgradeCostPrefix;
  static constexpr const char* kFirstTimeKey = "UpgradeFirstTime";

  // Subscribers present at start hear every increase of every upgrade's multiplier.
  engine::Event<game::StatMultiplier*> OnUpgradePurchased;
  std::vector<UpgradeType> upgrades;
  engine::Ref<CurrencySystem> currencySystem;

  // Buys the upgrade whose panel is `panelUI` (the last such entry) if it is below its maximum
  // level and the money covers its price; otherwise nothing changes.
  void TryPurchase(UpgradePanelUI* panelUI);
  void UpdatePanels();

  // The stored level of an upgrade, clamped to [0, MaxLevel].
  int Level(const UpgradeType& upgrade) const;
  // The price after a purchase that reached `level` (UpgradeCostAfter).
  static int CostAfter(float costMultiplier, int level) { return UpgradeCostAfter(costMultiplier, level); }

  void OnStart() override;

 private:
  void RestoreCost(UpgradeType& upgrade) const;
};

}  // namespace game
