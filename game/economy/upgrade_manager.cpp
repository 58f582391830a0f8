/*
 * Runs the upgrade shop: a panel click leads to TryPurchase, which checks the level, takes the
 * money, stores the new level and price, and then raises the multiplier. Start restores prices and
 * wires the events before the first refresh. Money events and finished purchases both lead to
 * UpdatePanels, which rebuilds the panels and the attention mark from current state.
 */
#include "game/economy/upgrade_manager.h"

#include <string_view>

#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/analytics/analytic_level_event.h"
#include "game/economy/currency_system.h"
#include "game/economy/stat_multiplier.h"
#include "game/economy/upgrade_panel_ui.h"
#include "game/ui/global_ui.h"

namespace game {
namespace {

constexpr const char* kModule = "economy";

// Gives the suffix of the store keys, so changing a multiplier's type name would detach its saved
// level and price.
std::string TypeName(const UpgradeType& upgrade) {
  const StatMultiplier* m = upgrade.StatMultiplier.get();
  return m ? std::string(m->GetTypeName()) : std::string();
}

}  // namespace

// Read from the store on each call, so there is no cached level to keep in step.
int UpgradeManager::Level(const UpgradeType& upgrade) const {
  return ReadUpgradeLevel(engine::Prefs(), TypeName(upgrade), upgrade.MaxLevel);
}

void UpgradeManager::RestoreCost(UpgradeType& upgrade) const {
  upgrade.Cost = ReadUpgradePrice(engine::Prefs(), TypeName(upgrade), upgrade.Name, upgrade.Cost);
}

void UpgradeManager::OnStart() {
  if (CurrencySystem* currency = currencySystem.get()) {
    engine::Ref<UpgradeManager> self = this;
    currency->OnMoneyDecreased.Subscribe([self] {
      if (self) self->UpdatePanels();
    });
    currency->OnMoneyCollected.Subscribe([self](float) {
      if (self) self->UpdatePanels();
    });
  } else {
    engine::LogError(kModule, "upgrades without a currency: nothing can be bought");
  }
  engine::Ref<UpgradeManager> self = this;
  for (std::size_t i = 0; i < upgrades.size(); ++i) {
    UpgradeType& upgrade = upgrades[i];
    if (UpgradePanelUI* panel = upgrade.UpgradePanel.get()) {
      // One subscription per panel: a panel listed twice must not buy twice per click.
      bool seen = false;
      // Looks at earlier entries only: if entries 0 and 2 share a panel, entry 0 subscribes and
      // entry 2 finds it already seen.
      for (std::size_t j = 0; j < i; ++j) seen = seen || upgrades[j].UpgradePanel.get() == panel;
      if (!seen)
        panel->OnClicked.Subscribe([self](UpgradePanelUI* clicked) {
          if (self) self->TryPurchase(clicked);
        });
      panel->SetName("<color=white>" + upgrade.Name + "</color>");
    }
    // TryPurchase and UpdatePanels skip such an entry too, so a click on its panel buys nothing.
    if (!upgrade.StatMultiplier) {
      engine::LogError(kModule, "upgrade " + upgrade.Name + " raises no multiplier; it is left out");
      continue;
    }
    // Must precede the UpdatePanels call below, which shows Cost and tests whether it is
    // affordable.
    RestoreCost(upgrade);
    upgrade.StatMultiplier->OnMultiplierChanged.Subscribe([self](StatMultiplier* m) {
      if (self) self->OnUpgradePurchased.Raise(m);
    });
  }
  UpdatePanels();
}

void UpgradeManager::TryPurchase(UpgradePanelUI* panelUI) {
  if (!panelUI) return;
  UpgradeType* found = nullptr;
  // Runs on after a match, so the last entry with this panel wins.
  for (UpgradeType& upgrade : upgrades)
    if (upgrade.UpgradePanel.get() == panelUI) found = &upgrade;
  if (!found || !found->StatMultiplier) return;
  UpgradeType& upgrade = *found;
  // Refused before paying, whoever asks: the button is off at the maximum, but a click queued
  // before it went off, or a direct call, must not take the money for nothing.
  const int level = Level(upgrade);
  if (level >= upgrade.MaxLevel) return;
  CurrencySystem* currency = currencySystem.get();
  // Paying comes after all the other checks, because nothing further down gives the money back.
  if (!currency || !currency->DecreaseMoney(static_cast<float>(upgrade.Cost))) return;

  // Level and price are written before the multiplier rises, so whatever its subscribers do, the
  // next purchase is priced for the next level.
  const int reached = level + 1;
  const std::string typeName = TypeName(upgrade);
  engine::Prefs().SetInt(LEVEL + typeName, reached);
  // With a CostMultiplier of 50, reaching level 2 sets the next price to 50 x 3 = 150.
  upgrade.Cost = CostAfter(upgrade.CostMultiplier, reached);
  engine::Prefs().SetInt(COST + typeName, upgrade.Cost);
  // The increase raises OnMultiplierChanged, which the subscription made at start passes on as
  // OnUpgradePurchased.
  upgrade.StatMultiplier->IncreaseBy(upgrade.DeltaStatMultiplier, "");

  AnalyticLevelEvent::UpgradePurchased(reached, typeName);
  // The presence of the key is the flag, so the first-time event is not sent again while the store
  // keeps it.
  if (!engine::Prefs().HasKey(kFirstTimeKey)) {
    AnalyticLevelEvent::UpgradingFirstTime();
    engine::Prefs().SetInt(kFirstTimeKey, 1);
  }
  // The payment's own event asked for a refresh before the new level and price were written, so
  // the panels need another.
  UpdatePanels();
}

void UpgradeManager::UpdatePanels() {
  const CurrencySystem* currency = currencySystem.get();
  bool attention = false;
  for (const UpgradeType& upgrade : upgrades) {
    if (!upgrade.StatMultiplier) continue;
    const int level = Level(upgrade);
    const bool affordable = currency && currency->HasMoney(static_cast<float>(upgrade.Cost));
    const bool atMax = level >= upgrade.MaxLevel;
    if (UpgradePanelUI* panel = upgrade.UpgradePanel.get()) {
      panel->UpdatePanel(level, upgrade.Cost, upgrade.MaxLevel);
      panel->SetInteractable(affordable && !atMax);
      // Must follow UpdatePanel, which writes the price into the same text.
      if (atMax) panel->SetMaxText();
      if (upgrade.Describe) {
        // At a value of 1 with a step of 0.5, the row describes 1 as now and 1.5 as next; at the
        // maximum only the current value is described.
        const float now = upgrade.StatMultiplier->Multiplier();
        panel->SetDetail(atMax ? upgrade.Describe(now)
                               : "Now: " + upgrade.Describe(now) + "\nNext: " +
                                     upgrade.Describe(now + upgrade.DeltaStatMultiplier));
      }
    }
    // Only what can still be bought calls for attention.
    if (affordable && !atMax) attention = true;
  }
  if (GlobalUI* ui = GlobalUI::instance) ui->SetActiveUpgradeAttention(attention);
}

}  // namespace game
