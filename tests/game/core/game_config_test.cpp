/*
 * Checks the config component's settings, the parsing of the rarity table and the hand-over from
 * the boot scene to the main one. The config tests swap in an in-memory store as the active
 * preferences, so a restart is played by starting a second config against the same store. The
 * rarity tests parse JSON, shipped or inline, and check which values replace the built-in
 * defaults. The boot tests register small scenes by name and step frames by hand; registry, scene
 * and clock are global, so they are reset after each test.
 */
#include "game/core/game_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/core/boot_manager.h"
#include "game/core/content_loader.h"
#include "game/core/unlock_fps.h"
#include "tests/support/scene_fixture.h"

namespace game {
namespace {

class GameConfigTest : public testing_support::SceneTest {
 protected:
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  void SetUp() override { engine::SetActivePrefs(store.get()); }
  // The base class tears down first, while the store is still active; the pointer is then cleared
  // before the store member is destroyed with the fixture.
  void TearDown() override {
    testing_support::SceneTest::TearDown();
    engine::SetActivePrefs(nullptr);
  }
  GameConfig* Start() {
    auto* config = scene().CreateObject("Config")->AddComponent<GameConfig>();
    Frames(1);
    return config;
  }
};

// Only an exact 1 or a missing key counts as on: a stored 2 reads as off, so the value is not
// treated as a plain true-or-false number.
TEST_F(GameConfigTest, VibrationIsOnOnlyForAStoredOne) {
  struct Case {
    const char* name;
    int stored;  // -1: no key
    bool on;
  } cases[] = {{"first start", -1, true}, {"stored 1", 1, true}, {"stored 0", 0, false}, {"stored 2", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->DeleteAll();
    if (c.stored >= 0) store->SetInt(GameConfig::kVibrationKey, c.stored);
    Start();
    EXPECT_EQ(GameConfig::HasVibration(), c.on);
  }
}

TEST_F(GameConfigTest, SetVibrationSurvivesARestartButPauseDoesNot) {
  Start();
  GameConfig::SetVibration(false);
  GameConfig::SetPause(true);
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(store->GetInt(GameConfig::kVibrationKey, -1), 0);
  GameConfig::SetVibration(true);  // the static changes at once...
  GameConfig::SetVibration(false);
  Start();                         // ...and a new scene's config reads the store
  EXPECT_FALSE(GameConfig::HasVibration());
  EXPECT_FALSE(GameConfig::Pause());
}

TEST_F(GameConfigTest, ANewerConfigDestroysTheEarlierOne) {
  auto* first = Start();
  engine::Ref<GameConfig> firstRef(first);
  auto* second = Start();
  EXPECT_EQ(GameConfig::instance, second);
  // The Ref turns false once its target is destroyed, which the raw pointer could not show.
  EXPECT_FALSE(firstRef);
  scene().Destroy(second->gameObject());
  Frames(1);
  EXPECT_EQ(GameConfig::instance, nullptr);
}

TEST(GameProperties, ReadsTheShippedRarityTableInOrder) {
  const auto table = ContentLoader::LoadProperties(ContentLoader::ContentDir() / "tuning.json");
  for (int i = 0; i < kRareTypeCount; ++i) {
    EXPECT_EQ(static_cast<int>(table.GetType(i).Type), i);
    EXPECT_GT(table.GetType(i).StockTime, 0.0f);
    EXPECT_EQ(table.GetMutationPercent(i), table.GetType(i).MutationPercent);
  }
  EXPECT_EQ(table.GetType(0).TypeName, "Usual");
  EXPECT_GT(table.GetType(0).SpawnChance + table.GetType(1).SpawnChance + table.GetType(2).SpawnChance, 0);
}

// A record is taken whole or not at all. The second lacks its numbers and the third has a string
// for its colour, so slot 1 keeps the name Rare and slot 2 keeps a spawn chance of 0 instead of 2,
// with one log line for each.
TEST(GameProperties, BadRecordsKeepDefaultsAndAreLogged) {
  engine::LogCapture log;
  auto table = GameProperties::FromJson(nlohmann::json::parse(R"({"rarities": [
    {"name": "Common", "mutationPercent": 40, "spawnChance": 80, "skipCost": 5, "stockTime": 20, "textColor": [1,1,1]},
    {"name": "Odd"},
    {"name": "Epic", "mutationPercent": 90, "spawnChance": 2, "skipCost": 99, "stockTime": 300, "textColor": "gold"}]})"));
  EXPECT_EQ(table.GetType(0).TypeName, "Common");
  EXPECT_EQ(table.GetType(0).SpawnChance, 80);
  EXPECT_EQ(table.GetType(1).TypeName, "Rare");
  EXPECT_EQ(table.GetType(2).SpawnChance, 0);
  EXPECT_EQ(static_cast<int>(table.GetType(2).Type), 2);
  EXPECT_EQ(log.Lines().size(), 2u);

  auto fallback = GameProperties::FromJson(nlohmann::json::parse(R"({"rarities": []})"));
  EXPECT_EQ(fallback.GetType(2).TypeName, "Legendary");
}

// 3000000000 is above the int limit of 2147483647 and 1e39 above the float limit of about 3.4e38,
// so both records are dropped whole, names included. 3e38 still fits.
TEST(GameProperties, NumbersOutsideTheirTypeKeepTheRecordsDefaults) {
  engine::LogCapture log;
  auto table = GameProperties::FromJson(nlohmann::json::parse(R"({"rarities": [
    {"name": "Cheap", "mutationPercent": 40, "spawnChance": 80, "skipCost": 3000000000, "stockTime": 20, "textColor": [1,1,1]},
    {"name": "Slow", "mutationPercent": 40, "spawnChance": 15, "skipCost": 10, "stockTime": 1e39, "textColor": [1,1,1]},
    {"name": "Fine", "mutationPercent": 90, "spawnChance": 5, "skipCost": -99, "stockTime": 3e38, "textColor": [1,1,1]}]})"));
  EXPECT_EQ(table.GetType(0).TypeName, "Usual");
  EXPECT_EQ(table.GetType(0).SkipCost, 0);
  EXPECT_EQ(table.GetType(1).TypeName, "Rare");
  EXPECT_EQ(table.GetType(1).StockTime, 0.0f);
  // Values the types can hold are the tuner's business, however odd.
  EXPECT_EQ(table.GetType(2).SkipCost, -99);
  EXPECT_EQ(table.GetType(2).StockTime, 3e38f);
  EXPECT_EQ(log.Lines().size(), 2u);
}

class BootTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SceneManager::ClearRegistry();
    engine::ResetTime();
  }
};

TEST_F(BootTest, LoadsTheGameSceneBeforeItsFirstFrameAndAsksForSixtyFps) {
  int mainBuilds = 0;
  engine::SceneManager::Register("Boot", [](engine::Scene& s) { s.CreateObject("Boot")->AddComponent<BootManager>(); });
  engine::SceneManager::Register("Main", [&](engine::Scene& s) {
    ++mainBuilds;
    s.CreateObject("Fps")->AddComponent<UnlockFPS>();
  });
  ASSERT_TRUE(engine::SceneManager::Load("Boot"));
  engine::SceneManager::Frame(1.0f / 60.0f);
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_EQ(mainBuilds, 1);
  // Fps exists in Main alone, so finding it proves which scene is active.
  EXPECT_NE(engine::SceneManager::Active()->FindObject("Fps"), nullptr);
  EXPECT_EQ(engine::Time().targetFrameRate, 60);

  // Reload called directly loads the scene within the call: the count reaches 2 with no further
  // frame.
  engine::SceneManager::Active()->CreateObject("Boot again")->AddComponent<BootManager>()->Reload();
  EXPECT_EQ(mainBuilds, 2);
}

TEST_F(BootTest, AnUnknownSceneIsLoggedAndNothingChanges) {
  engine::SceneManager::Register("Boot", [](engine::Scene& s) {
    s.CreateObject("Boot")->AddComponent<BootManager>()->LEVEL_SCENE = "Nowhere";
  });
  engine::LogCapture log;
  ASSERT_TRUE(engine::SceneManager::Load("Boot"));
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_NE(engine::SceneManager::Active()->FindObject("Boot"), nullptr);
  // rfind with position 0 can match only at the start, so this asks for a line that begins with
  // the prefix.
  EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(),
                          [](const std::string& l) { return l.rfind("boot: ", 0) == 0; }));
}

}  // namespace
}  // namespace game
