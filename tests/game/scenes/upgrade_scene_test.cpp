// The upgrade road end to end on the Main scene: money earned, the nest and scenery upgrades bought
// by tapping the window's buttons, the farm grown, and all of it back after a restart.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/animal_storage.h"
#include "game/economy/currency_system.h"
#include "game/farm/animal_mating.h"
#include "game/economy/upgrade_panel_ui.h"
#include "game/farm/animal_manager.h"
#include "game/farm/nest_object.h"
#include "game/scenes/scene_list.h"

namespace {

// Each test gets its own in-memory store, held by the fixture and not by the scene. A second Load
// inside one test therefore starts from what the first scene saved, which is how a restart is
// played out.
class UpgradeSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    engine::Input::Reset();
    engine::Screen::SetSize(540, 960);
    game::RegisterScenes();
  }
  void TearDown() override {
    // The scene goes first, while the active prefs still point at a live store. The pointer is
    // then cleared because store_ dies with the fixture.
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
  }
  // The load is checked with EXPECT_TRUE because a fatal ASSERT needs a function returning void.
  // The one frame lets the new scene run before a test looks at it.
  engine::Scene& Load() {
    EXPECT_TRUE(engine::SceneManager::Load(game::kMainScene));
    engine::SceneManager::Frame(1.0f / 60.0f);
    return *engine::SceneManager::Active();
  }
  static engine::GameObject* Named(const char* name) { return engine::SceneManager::Active()->FindObject(name); }
  // Press on the centre of a named control in one frame, release in the next.
  static void Tap(const char* name) {
    // A failed ASSERT here leaves Tap alone, not the calling test, so the control's name is added
    // to the message.
    engine::GameObject* object = Named(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(object->activeInHierarchy()) << name;
    const engine::Vector2 at = object->GetComponent<engine::RectTransform>()->rect().center();
    engine::Input::FeedPointerDown(at);
    // This frame keeps press and release apart, so the scene sees the pointer down before it comes
    // up at the same spot.
    engine::SceneManager::Frame(1.0f / 60.0f);
    engine::Input::FeedPointerUp(at);
    engine::SceneManager::Frame(1.0f / 60.0f);
  }
  // Nests() also lists the nests still waiting for an upgrade, so the open ones are told apart by
  // being active in the hierarchy.
  static int OpenNests(engine::Scene& scene) {
    int open = 0;
    for (const auto& nest : scene.FindComponent<game::AnimalManager>()->Nests())
      open += nest->gameObject()->activeInHierarchy() ? 1 : 0;
    return open;
  }
  // The result is dereferenced unchecked: the name must belong to an object in the active scene
  // that carries an UpgradePanelUI.
  static game::UpgradePanelUI& Row(const char* name) {
    return *Named(name)->GetComponent<game::UpgradePanelUI>();
  }
  // A control that is active itself but sits under a hidden parent counts as not shown.
  static bool Shown(const char* name) { return Named(name)->activeInHierarchy(); }

  std::unique_ptr<engine::Store> store_ = engine::Store::OpenInMemory();
};

TEST_F(UpgradeSceneTest, MoneyBuysANestAndNewSceneryThatSurviveARestart) {
  engine::Scene& scene = Load();
  EXPECT_FALSE(Shown("UpgradeWindow"));
  EXPECT_EQ(OpenNests(scene), 3);
  EXPECT_TRUE(Shown("Tree 0"));
  EXPECT_FALSE(Shown("FlowersLeft"));
  EXPECT_FALSE(Shown("Pond"));
  EXPECT_EQ(Row("UpgradeRareMultiplier").DetailText->text,
            "Now: Usual 71% \u00B7 Rare 25% \u00B7 Legendary 4%\n"
            "Next: Usual 69.6% \u00B7 Rare 25.5% \u00B7 Legendary 4.9%");

  scene.FindComponent<game::CurrencySystem>()->AddMoney(400.0f);
  // No frame runs after AddMoney, so the mark must already be on when that call returns.
  EXPECT_TRUE(Named("UpgradeAttention")->activeSelf());
  Tap("UpgradeButton");
  ASSERT_TRUE(Shown("UpgradeWindow"));
  EXPECT_EQ(Row("UpgradeNestMultiplier").CostText->text, "150$");
  Tap("BuyNestMultiplier");
  Tap("BuyEnvironmentMultiplier");
  Tap("CloseUpgradeWindow");
  EXPECT_FALSE(Shown("UpgradeWindow"));

  // A new player starts with 100, so 500 is enough for the nest at 150 and the scenery at 200,
  // leaving 150.
  EXPECT_EQ(scene.FindComponent<game::CurrencySystem>()->Money(), 100 + 400 - 150 - 200);
  EXPECT_EQ(OpenNests(scene), 4);
  EXPECT_TRUE(Named("Nest 3")->activeSelf());
  // Stage 1: the trees stay, flowers and young pines come, the pond waits for stage 2.
  for (const char* name : {"Tree 0", "Tree 5", "FlowersLeft", "FlowersNear", "YoungPine 0"})
    EXPECT_TRUE(Shown(name)) << name;
  for (const char* name : {"Pond", "PicketFence", "Pine 0"}) EXPECT_FALSE(Shown(name)) << name;

  // A restart: the same levels, prices, nests and scenery.
  Load();
  // The scene is fetched again because the earlier reference belongs to the one loaded before. The
  // test makes no save call of its own, so the purchases must have reached the store by
  // themselves.
  engine::Scene& again = *engine::SceneManager::Active();
  EXPECT_EQ(OpenNests(again), 4);
  EXPECT_TRUE(Shown("FlowersLeft"));
  EXPECT_FALSE(Shown("Pond"));
  // One level up, the nest price has gone from 150 to 300 and the scenery price from 200 to 600.
  // The rare upgrade was not bought and costs 200.
  EXPECT_EQ(Row("UpgradeNestMultiplier").CostText->text, "300$");
  EXPECT_EQ(Row("UpgradeNestMultiplier").levelSlider->value(), 1.0f);
  EXPECT_EQ(Row("UpgradeEnvironmentMultiplier").CostText->text, "600$");
  EXPECT_EQ(Row("UpgradeRareMultiplier").CostText->text, "200$");
  EXPECT_EQ(again.FindComponent<game::CurrencySystem>()->Money(), 150);
}

// Buying the nest upgrade with every open nest taken lets the next pairing lay in the new one.
TEST_F(UpgradeSceneTest, TheNextPairingUsesTheNestJustBought) {
  engine::Scene& scene = Load();
  auto* manager = scene.FindComponent<game::AnimalManager>();
  // Closed nests are left unmarked on purpose: a search that ignored whether a nest is open would
  // pick one of them and fail the first check.
  for (const auto& nest : manager->Nests())
    if (nest->gameObject()->activeInHierarchy()) nest->Busy = true;
  auto* first = manager->CreateAnimal(manager->Storage()->GetData(0), {-1.0f, 0.0f, -2.0f});
  manager->CreateAnimal(manager->Storage()->GetData(1), {1.0f, 0.0f, -2.0f});
  engine::SceneManager::Frame(1.0f / 60.0f);
  manager->FindAnimalPair(first);
  EXPECT_EQ(first->TargetNest(), nullptr) << "no free open nest yet";

  // Together with the starting 100 this makes 250, enough for the first nest level at 150.
  scene.FindComponent<game::CurrencySystem>()->AddMoney(150.0f);
  Tap("UpgradeButton");
  Tap("BuyNestMultiplier");
  manager->FindAnimalPair(first);
  ASSERT_NE(first->TargetNest(), nullptr);
  // Nests 0 to 2 were open and are busy, so index 3 is the one the purchase opened.
  EXPECT_EQ(first->TargetNest()->Index, 3);
}

}  // namespace
