// Selling upgrades on the real HUD: prices from the level and the stored state, what a purchase
// writes and in which order, the maximum level and the attention mark.
#include "game/economy/upgrade_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/economy/currency_system.h"
#include "game/economy/damage_multiplier.h"
#include "game/economy/environment_multiplier.h"
#include "game/economy/health_multiplier.h"
#include "game/economy/nest_multiplier.h"
#include "game/economy/upgrade_panel_ui.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using game::UpgradeManager;
using game::UpgradePanelUI;
using game::UpgradeType;

class UpgradeTest : public testing_support::HudTest {
 protected:
  // The batch holds back creation until the start value is set. A value stored under the type name
  // has to be written before this call, or the multiplier will not load it.
  template <class M>
  M* Multiplier(float start) {
    engine::Scene::Batch batch(scene());
    M* m = scene().CreateObject("Multiplier")->AddComponent<M>();
    m->multiplier = start;
    return m;
  }
  // A row with its cost text, level bar and purchase button, bound the way the window binds it.
  UpgradeType Upgrade(game::StatMultiplier* m, float costMultiplier, int cost, int maxLevel) {
    engine::GameObject* row = scene().CreateObject("Row");
    auto* panel = row->AddComponent<UpgradePanelUI>();
    panel->CostText = scene().CreateObject("Cost", &row->transform())->AddComponent<engine::Text>();
    panel->NameText = scene().CreateObject("Name", &row->transform())->AddComponent<engine::Text>();
    panel->levelSlider = scene().CreateObject("Level", &row->transform())->AddComponent<engine::Slider>();
    auto* button = scene().CreateObject("Buy", &row->transform())->AddComponent<engine::Button>();
    panel->PurchaseButton = button;
    // A click goes through the panel, as in the game, while tests that call TryPurchase skip the
    // button. The raw panel pointer is good as long as the row lives, and the button is a child of
    // that row.
    button->OnClick.Subscribe([panel] { panel->Purchase(); });
    UpgradeType u;
    u.StatMultiplier = m;
    u.UpgradePanel = panel;
    u.MaxLevel = maxLevel;
    u.Cost = cost;
    u.CostMultiplier = costMultiplier;
    // One purchase adds 1.0 to the multiplier, which is where results such as 3.0 to 4.0 below
    // come from.
    u.DeltaStatMultiplier = 1.0f;
    u.Name = "Nests";
    return u;
  }
  // The manager and the money as a scene sets them up, started by one frame.
  void Start(float money, std::vector<UpgradeType> upgrades) {
    {
      // The inner block closes the batch before the frame runs, so the manager starts with its
      // upgrades, the money and the currency link in place. Stored levels and prices must be
      // written before Start for the same reason.
      engine::Scene::Batch batch(scene());
      currency = scene().CreateObject("Currency")->AddComponent<game::CurrencySystem>();
      currency->money = money;
      manager = scene().CreateObject("Upgrades")->AddComponent<UpgradeManager>();
      manager->upgrades = std::move(upgrades);
      manager->currencySystem = currency;
    }
    Frames(1);
  }
  // The index counts the manager's upgrades, not rows. Valid only after the manager has been
  // created and given its list.
  UpgradePanelUI& Panel(std::size_t i = 0) { return *manager->upgrades[i].UpgradePanel; }
  std::string CostText(std::size_t i = 0) { return Panel(i).CostText->text; }
  // Flattens the outbox rows to "name params" in the order they are read, so one comparison covers
  // event names, parameters and sequence.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& row : store->ReadOutbox()) out.push_back(row.name + " " + row.params);
    return out;
  }
  bool Attention() const { return w()._upgradeExclam->activeSelf(); }

  game::CurrencySystem* currency = nullptr;
  UpgradeManager* manager = nullptr;
};

struct PriceCase {
  const char* name;
  float costMultiplier;
  int sceneCost;
  // Empty means the key is left out of the store altogether, which is a different case from a
  // stored zero or negative number.
  std::optional<int> storedLevel, storedCost;
  const char* shown;   // the price before buying
  int shownLevel;      // the bar before buying
  int costAfter;       // stored after one purchase
  int levelAfter;
};

class PriceTest : public UpgradeTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(PriceTest, ThePriceShownAndTheOneStoredByAPurchase) {
  const PriceCase& c = GetParam();
  if (c.storedLevel) store->SetInt("LevelNestMultiplier", *c.storedLevel);
  if (c.storedCost) store->SetInt("CostNestMultiplier", *c.storedCost);
  // The money exceeds even INT_MAX and the maximum of 10 exceeds the levels in the table, so
  // neither can refuse the purchase and the case tests the price alone.
  Start(3e9f, {Upgrade(Multiplier<game::NestMultiplier>(1.0f), c.costMultiplier, c.sceneCost, 10)});
  EXPECT_EQ(CostText(), c.shown);
  EXPECT_EQ(Panel().levelSlider->value(), static_cast<float>(c.shownLevel));

  manager->TryPurchase(&Panel());
  // The default of -99 appears in no case, so a key that was never written fails the comparison
  // instead of passing for a real value.
  EXPECT_EQ(store->GetInt("CostNestMultiplier", -99), c.costAfter);
  EXPECT_EQ(store->GetInt("LevelNestMultiplier", -99), c.levelAfter);
  EXPECT_EQ(CostText(), c.costAfter == INT_MAX ? std::to_string(INT_MAX) + "$" : std::to_string(c.costAfter) + "$");
}

// The price stored by a purchase is the cost multiplier times the new level plus one. From level 0
// that is 150 * 2 = 300, from level 1 it is 150 * 3 = 450. 12.5 * 3 = 37.5 is cut to 37, and 1e9 *
// 6 does not fit an int and becomes INT_MAX. Without a usable stored cost, the scene's cost is
// shown.
INSTANTIATE_TEST_SUITE_P(
    Upgrades, PriceTest,
    ::testing::Values(
        PriceCase{"FreshInstall", 150.0f, 100, {}, {}, "100$", 0, 300, 1},
        // The price follows the level alone, not the previous price.
        PriceCase{"SecondPurchase", 150.0f, 100, 1, 300, "300$", 1, 450, 2},
        PriceCase{"FractionTruncated", 12.5f, 10, 1, 25, "25$", 1, 37, 2},
        PriceCase{"HugeProductClamped", 1e9f, 5, 4, {}, "5$", 4, INT_MAX, 5},
        PriceCase{"NegativeLevelReadsZero", 150.0f, 100, -3, {}, "100$", 0, 300, 1},
        PriceCase{"NegativeCostIsMissing", 150.0f, 100, {}, -1, "100$", 0, 300, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeTest, ACentShortBuysNothingAndTheExactPriceLeavesZero) {
  Start(99.99f, {Upgrade(Multiplier<game::NestMultiplier>(2.0f), 150.0f, 100, 3)});
  int spent = 0;
  currency->OnMoneyDecreased.Subscribe([&] { ++spent; });
  EXPECT_FALSE(Panel().PurchaseButton->interactable());
  manager->TryPurchase(&Panel());
  // A refused purchase must leave no trace: no money event, no keys for level, price or
  // multiplier, and nothing in the outbox.
  EXPECT_EQ(spent, 0);
  EXPECT_FLOAT_EQ(currency->money, 99.99f);
  EXPECT_FALSE(store->HasKey("LevelNestMultiplier"));
  EXPECT_FALSE(store->HasKey("CostNestMultiplier"));
  EXPECT_FALSE(store->HasKey("NestMultiplier"));
  EXPECT_TRUE(Sent().empty());

  // The float sum of 99.99 and 0.01 rounds to exactly 100, so this tests that a price equal to the
  // money is enough. No frame runs before the next check, so the button has to react to the change
  // of money itself.
  currency->AddMoney(0.01f);
  ASSERT_TRUE(Panel().PurchaseButton->interactable());
  manager->TryPurchase(&Panel());
  EXPECT_EQ(spent, 1);
  EXPECT_FLOAT_EQ(currency->money, 0.0f);
  EXPECT_EQ(store->GetInt("LevelNestMultiplier"), 1);
}

// Level and price are in the store before the multiplier's subscribers hear of the rise, the
// first purchase ever reports twice, later ones once, and the multiplier grows linearly.
TEST_F(UpgradeTest, APurchaseStoresLevelAndPriceBeforeTheMultiplierRises) {
  // Stored before the multiplier is created, so it starts at 2.0 and not at the 3.0 passed below.
  // The first raise reporting 3.0 rather than 4.0 proves it.
  store->SetFloat("NestMultiplier", 2.0f);
  auto* nests = Multiplier<game::NestMultiplier>(3.0f);
  std::vector<std::string> heard;
  // Reads the store at the moment of the raise. If the level or price were written afterwards, the
  // recorded text would show the old numbers, though the final state would look the same.
  nests->OnMultiplierChanged.Subscribe([&](game::StatMultiplier* m) {
    heard.push_back(std::to_string(store->GetInt("LevelNestMultiplier")) + " " +
                    std::to_string(store->GetInt("CostNestMultiplier")) + " " + std::to_string(m->Multiplier()));
  });
  int forwarded = 0;
  {
    // Sets up what Start does, but with a listener on the manager before its first frame.
    engine::Scene::Batch batch(scene());
    currency = scene().CreateObject("Currency")->AddComponent<game::CurrencySystem>();
    currency->money = 1000.0f;
    manager = scene().CreateObject("Upgrades")->AddComponent<UpgradeManager>();
    manager->upgrades = {Upgrade(nests, 150.0f, 100, 3)};
    manager->currencySystem = currency;
    manager->OnUpgradePurchased.Subscribe([&](game::StatMultiplier* m) { forwarded += m == nests ? 1 : 0; });
  }
  Frames(1);

  Panel().PurchaseButton->OnClick.Raise();
  Panel().PurchaseButton->OnClick.Raise();
  // First click: level 1, next price 150 * 2 = 300. Second click: level 2, next price 150 * 3 =
  // 450.
  EXPECT_EQ(heard, (std::vector<std::string>{"1 300 3.000000", "2 450 4.000000"}));
  EXPECT_EQ(forwarded, 2);
  EXPECT_FLOAT_EQ(store->GetFloat("NestMultiplier"), 4.0f);
  // The first purchase pays the scene's 100, the second pays the 300 which the first one stored,
  // leaving 600.
  EXPECT_FLOAT_EQ(currency->money, 1000.0f - 100.0f - 300.0f);
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(upgrade {"upgrade_type":"NestMultiplier","upgrade_level":1})",
                                              R"(upgrade_first_time {"upgrade":1})",
                                              R"(upgrade {"upgrade_type":"NestMultiplier","upgrade_level":2})"}));
  EXPECT_EQ(store->GetInt(UpgradeManager::kFirstTimeKey), 1);
  EXPECT_EQ(Panel().NameText->text, "<color=white>Nests</color>");
}

TEST_F(UpgradeTest, TheMaximumShowsMaxAndRefusesEveryFurtherPurchase) {
  auto* nests = Multiplier<game::NestMultiplier>(3.0f);
  // One level below the maximum of 2, so a single click reaches it. No price is stored, so that
  // click pays the scene's 300.
  store->SetInt("LevelNestMultiplier", 1);
  Start(10000.0f, {Upgrade(nests, 150.0f, 300, 2)});
  Panel().PurchaseButton->OnClick.Raise();
  EXPECT_EQ(CostText(), "MAX");
  EXPECT_EQ(Panel().levelSlider->normalizedValue(), 1.0f);
  EXPECT_FALSE(Panel().PurchaseButton->interactable());
  // 9700 is still left, far more than the price, so the mark is off because of the level and not
  // for lack of money.
  EXPECT_FALSE(Attention()) << "nothing left to buy";

  // Whoever asks, at the maximum nothing is paid or raised.
  const float money = currency->money;
  manager->TryPurchase(&Panel());
  // The same route as the button's click, without the button, which can no longer be pressed. The
  // refusal must therefore sit behind the button as well.
  Panel().Purchase();
  EXPECT_FLOAT_EQ(currency->money, money);
  EXPECT_EQ(store->GetInt("LevelNestMultiplier"), 2);
  EXPECT_FLOAT_EQ(nests->Multiplier(), 4.0f);
  // The two rows are the upgrade and the first-time report that goes with the first purchase.
  EXPECT_EQ(Sent().size(), 2u) << "only the one purchase reported";

  // A panel that belongs to no upgrade is ignored.
  UpgradePanelUI* stray = scene().CreateObject("Stray")->AddComponent<UpgradePanelUI>();
  manager->TryPurchase(stray);
  EXPECT_FLOAT_EQ(currency->money, money);
}

TEST_F(UpgradeTest, AStoredLevelAboveTheMaximumShowsMax) {
  store->SetInt("LevelNestMultiplier", 9);
  Start(10000.0f, {Upgrade(Multiplier<game::NestMultiplier>(3.0f), 150.0f, 300, 2)});
  EXPECT_EQ(CostText(), "MAX");
  // The bar stops at the maximum of 2 although 9 is stored; the stored number itself stays as it
  // is.
  EXPECT_EQ(Panel().levelSlider->value(), 2.0f);
  EXPECT_FALSE(Panel().PurchaseButton->interactable());
  manager->TryPurchase(&Panel());
  EXPECT_FLOAT_EQ(currency->money, 10000.0f);
  EXPECT_EQ(store->GetInt("LevelNestMultiplier"), 9) << "a level is never lowered";
}

TEST_F(UpgradeTest, APanelListedTwiceBuysItsLastUpgradeOncePerClick) {
  auto* nests = Multiplier<game::NestMultiplier>(1.0f);
  auto* scenery = Multiplier<game::EnvironmentMultiplier>(0.0f);
  UpgradeType first = Upgrade(nests, 100.0f, 50, 5);
  // The copy shares the panel, and with it the button; only the multiplier and the price differ.
  UpgradeType second = first;
  second.StatMultiplier = scenery;
  second.Cost = 70;
  Start(1000.0f, {first, second});
  Panel().PurchaseButton->OnClick.Raise();
  // 1000 - 70 = 930. Buying the first upgrade would leave 950, and buying both would leave 880.
  EXPECT_FLOAT_EQ(currency->money, 930.0f);
  EXPECT_EQ(store->GetInt("LevelEnvironmentMultiplier"), 1);
  EXPECT_FALSE(store->HasKey("LevelNestMultiplier"));
}

struct AttentionCase {
  const char* name;
  float money;
  // Per upgrade: stored level, maximum, price.
  std::vector<std::array<int, 3>> upgrades;
  bool lit;
};

class AttentionTest : public UpgradeTest, public ::testing::WithParamInterface<AttentionCase> {};

TEST_P(AttentionTest, TheMarkCallsOnlyForWhatCanStillBeBought) {
  const AttentionCase& c = GetParam();
  // Four different types, because the level key is built from the type name and two of one type
  // would share a level. A case can therefore list at most four upgrades.
  std::vector<game::StatMultiplier*> multipliers = {
      Multiplier<game::NestMultiplier>(1.0f), Multiplier<game::EnvironmentMultiplier>(0.0f),
      Multiplier<game::DamageMultiplier>(1.0f), Multiplier<game::HealthMultiplier>(1.0f)};
  std::vector<UpgradeType> upgrades;
  for (std::size_t i = 0; i < c.upgrades.size(); ++i) {
    const auto [level, max, price] = c.upgrades[i];
    // Has to be in the store before Start, whose first frame decides whether the mark is lit.
    store->SetInt("Level" + std::string(multipliers[i]->GetTypeName()), level);
    upgrades.push_back(Upgrade(multipliers[i], 100.0f, price, max));
  }
  Start(c.money, std::move(upgrades));
  EXPECT_EQ(Attention(), c.lit);
}

// The mark needs one upgrade that is both below its maximum and within the money. With 150, the
// upgrade at 100 is affordable but stands at 3 of 3, and the other costs 200, so the mark stays
// dark; with 500 the second one lights it. A level above its maximum, 5 of 1, counts as finished
// too.
INSTANTIATE_TEST_SUITE_P(
    Upgrades, AttentionTest,
    ::testing::Values(AttentionCase{"NoUpgrades", 500.0f, {}, false},
                      AttentionCase{"NoneAffordable", 50.0f, {{0, 3, 100}, {1, 3, 200}}, false},
                      AttentionCase{"OneAffordable", 150.0f, {{0, 3, 100}, {1, 3, 200}}, true},
                      AttentionCase{"ExactlyThePrice", 100.0f, {{0, 3, 100}}, true},
                      AttentionCase{"AffordableOnlyAtItsMaximum", 150.0f, {{3, 3, 100}, {0, 3, 200}}, false},
                      AttentionCase{"AffordableAtMaxAndBelow", 500.0f, {{3, 3, 100}, {0, 3, 200}}, true},
                      AttentionCase{"EverythingAtItsMaximum", 1e6f, {{3, 3, 1}, {2, 2, 1}, {5, 1, 1}, {1, 1, 1}},
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
