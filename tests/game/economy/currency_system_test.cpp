/*
 * Tests the player's balance: where it starts, how payments and earnings change it, and when it
 * reaches the store and the label. Most tests start a currency component in a fixture scene, act
 * on it, then compare the field, the stored value and the shown text. Payments and earnings are
 * both stored on the spot, but earnings also ask a timed routine to store them again.
 */
#include "game/economy/currency_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/log/log.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "tests/game/ui/hud_fixture.h"

namespace game {
namespace {

class CurrencyTest : public testing_support::HudTest {
 protected:
  // A currency whose new-game money is `starting`, created and started as the scene does.
  CurrencySystem* Start(float starting = 100.0f) {
    CurrencySystem* currency = nullptr;
    {
      // The amount is set before the batch closes and the first frame runs, so start-up sees it
      // and can replace it with a stored balance.
      engine::Scene::Batch batch(scene());
      currency = scene().CreateObject("CurrencySystem")->AddComponent<CurrencySystem>();
      currency->money = starting;
    }
    Frames(1);
    return currency;
  }
  const std::string& Shown() const { return w()._moneyText->text; }
};

TEST_F(CurrencyTest, ANewGameStartsWithTheSceneMoneyAndAStoredGameWithItsOwn) {
  CurrencySystem* fresh = Start(100.0f);
  EXPECT_EQ(fresh->money, 100.0f);
  EXPECT_EQ(Shown(), "100");
  EXPECT_FALSE(store->HasKey(CurrencySystem::MONEY)) << "nothing is written until money moves";

  store->SetFloat(CurrencySystem::MONEY, 42.75f);
  CurrencySystem* loaded = Start(100.0f);
  EXPECT_EQ(loaded->money, 42.75f);
  EXPECT_EQ(loaded->Money(), 42);
  EXPECT_EQ(Shown(), "42");
}

TEST_F(CurrencyTest, AStoredBalanceThatIsNotANumberReadsAsMissing) {
  engine::LogCapture log;
  // An infinite balance is rejected with a log line, leaving the scene's 100.
  store->SetFloat(CurrencySystem::MONEY, std::numeric_limits<float>::infinity());
  EXPECT_EQ(Start(100.0f)->money, 100.0f);
  EXPECT_TRUE(log.Contains("economy:"));
}

// A payment of 0 goes through like any other: it raises the event and stores the unchanged 50.
// Negative and non-finite amounts are refused and leave balance, store and label as they were.
TEST_F(CurrencyTest, PaymentsOnlyOfWhatThereIs) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float amount;
    bool paid;
    float left;
  } cases[] = {{"the exact balance", 50.0f, true, 0.0f},
               {"a cent more", 50.01f, false, 50.0f},
               {"part of it", 20.0f, true, 30.0f},
               {"nothing", 0.0f, true, 50.0f},
               {"a negative amount", -5.0f, false, 50.0f},
               {"NaN", std::numeric_limits<float>::quiet_NaN(), false, 50.0f},
               {"infinity", inf, false, 50.0f},
               {"minus infinity", -inf, false, 50.0f}};
  CurrencySystem* currency = Start();
  int decreased = 0;
  currency->OnMoneyDecreased.Subscribe([&] { ++decreased; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts again from 50 with no key and a matching label, so a write or redraw can
    // only come from the payment under test.
    currency->money = 50.0f;
    store->DeleteKey(CurrencySystem::MONEY);
    ui->UpdateMoneyText(50.0f);
    decreased = 0;
    EXPECT_TRUE(currency->HasMoney(50.0f));
    EXPECT_EQ(currency->DecreaseMoney(c.amount), c.paid);
    EXPECT_EQ(currency->money, c.left);
    EXPECT_EQ(decreased, c.paid ? 1 : 0);
    if (c.paid) {
      EXPECT_EQ(store->GetFloat(CurrencySystem::MONEY, -1.0f), c.left) << "a payment is stored at once";
      EXPECT_EQ(Shown(), std::to_string(static_cast<int>(c.left)));
    } else {
      EXPECT_FALSE(store->HasKey(CurrencySystem::MONEY));
      EXPECT_EQ(Shown(), "50");
    }
  }
  EXPECT_FALSE(currency->SaveRequested()) << "payments do not ask the saving routine";
}

TEST_F(CurrencyTest, EarningsAreStoredAtOnceAndAgainByTheSavingRoutine) {
  CurrencySystem* currency = Start(10.0f);
  std::vector<float> collected;
  currency->OnMoneyCollected.Subscribe([&](float amount) { collected.push_back(amount); });

  currency->AddMoney(25.0f);
  EXPECT_EQ(store->GetFloat(CurrencySystem::MONEY, -1.0f), 35.0f);
  EXPECT_EQ(Shown(), "35");
  EXPECT_EQ(collected, std::vector<float>{25.0f});
  EXPECT_TRUE(currency->SaveRequested());

  // Within 0.3 s the routine writes the balance again and clears the request.
  store->DeleteKey(CurrencySystem::MONEY);
  Frames(10);  // 1/6 s: not yet
  EXPECT_TRUE(currency->SaveRequested());
  // Twenty frames make 1/3 s, past the 0.3 s interval; the key deleted above can only be back
  // because the routine wrote it.
  Frames(10);
  EXPECT_FALSE(currency->SaveRequested());
  EXPECT_EQ(store->GetFloat(CurrencySystem::MONEY, -1.0f), 35.0f);

  currency->AddMoney(-40.0f);  // earnings are not checked
  EXPECT_EQ(currency->money, -5.0f);
  EXPECT_EQ(currency->Money(), -5);
}

TEST_F(CurrencyTest, FractionsSurviveARestart) {
  // The process id in the name keeps test processes running side by side out of each other's
  // files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("patchlings_currency_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    auto file = engine::Store::Open(dir / "save.db");
    engine::SetActivePrefs(file.get());
    Start(0.0f)->AddMoney(10.5f);
    // The first currency is removed and the active pointer moved back to the in-memory store
    // before this block ends and closes the file.
    scene().Destroy(scene().FindObject("CurrencySystem"));
    Frames(1);
    engine::SetActivePrefs(store.get());
  }
  auto reopened = engine::Store::Open(dir / "save.db");
  engine::SetActivePrefs(reopened.get());
  CurrencySystem* currency = Start(100.0f);
  EXPECT_EQ(currency->money, 10.5f);
  EXPECT_EQ(currency->Money(), 10);
  // Switch the active store first: resetting the reopened one beforehand would leave the pointer
  // dangling.
  engine::SetActivePrefs(store.get());
  reopened.reset();
  std::filesystem::remove_all(dir);
}

// The fraction is cut toward zero, so -0.5 gives 0; values past the int range stop at its limits,
// and NaN gives 0.
TEST_F(CurrencyTest, BalanceAsAWholeNumberSaturates) {
  CurrencySystem* currency = Start();
  struct Case {
    float money;
    int whole;
  } cases[] = {{10.9f, 10}, {-0.5f, 0}, {1e20f, std::numeric_limits<int>::max()},
               {-1e20f, std::numeric_limits<int>::min()}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    currency->money = c.money;
    EXPECT_EQ(currency->Money(), c.whole) << c.money;
  }
}

// A missing entry, a wrong type, a negative amount and 1e300, which no float can hold, all give
// 100 with a log line; a fraction such as 0.5 is accepted.
TEST(StartingMoney, ComesFromTheTuningOrFallsBackTo100) {
  engine::LogCapture log;
  struct Case {
    const char* tuning;
    float money;
    bool logged;
  } cases[] = {{R"({"economy": {"startingMoney": 250}})", 250.0f, false},
               {R"({"economy": {"startingMoney": 0.5}})", 0.5f, false},
               {R"({})", 100.0f, true},
               {R"({"economy": 3})", 100.0f, true},
               {R"({"economy": {"startingMoney": "lots"}})", 100.0f, true},
               {R"({"economy": {"startingMoney": -5}})", 100.0f, true},
               {R"({"economy": {"startingMoney": 1e300}})", 100.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tuning);
    log.Clear();
    EXPECT_EQ(StartingMoney(nlohmann::json::parse(c.tuning)), c.money);
    EXPECT_EQ(log.Contains("economy:"), c.logged);
  }
}

}  // namespace
}  // namespace game
