#include "game/scenes/main_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/light.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/core/world_text.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "game/core/game_config.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_manager.h"
#include "game/farm/nest_object.h"
#include "game/scenes/farm_state.h"
#include "game/core/layers.h"
#include "game/scenes/scene_list.h"

namespace {

class MainSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = engine::Store::OpenInMemory();
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    engine::Screen::SetSize(540, 960);
    game::RegisterScenes();
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
    engine::WallClock::UseSystem();
  }
  std::unique_ptr<engine::Store> store_;
};

TEST_F(MainSceneTest, BootLoadsMainBeforeItsFirstFrame) {
  ASSERT_TRUE(engine::SceneManager::Load(game::kBootScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  ASSERT_NE(engine::SceneManager::Active(), nullptr);
  EXPECT_EQ(engine::SceneManager::Active()->name(), game::kMainScene);
}

TEST_F(MainSceneTest, ANewPlayerSeesTheWholeFarmWithTwoTutorialEggsAndNothingToDiscover) {
  ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  engine::Scene& scene = *engine::SceneManager::Active();

  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  float pitch = camera->transform().eulerAngles().x;
  EXPECT_GT(pitch, 40.0f);
  EXPECT_LT(pitch, 65.0f);
  EXPECT_NE(scene.FindComponent<engine::DirectionalLight>(), nullptr);
  ASSERT_NE(game::GameConfig::instance, nullptr);
  EXPECT_NE(game::GameConfig::instance->Properties(), nullptr);

  // Every corner of the fence is on a 9:16 screen.
  for (float x : {-game::kFarmHalfWidth, game::kFarmHalfWidth})
    for (float z : {-game::kFarmHalfDepth, game::kFarmHalfDepth}) {
      const engine::Vector3 p = camera->WorldToScreenPoint({x, 0.0f, z});
      EXPECT_GT(p.z, 0.0f);
      EXPECT_GE(p.x, 0.0f) << x << "," << z;
      EXPECT_LE(p.x, 540.0f) << x << "," << z;
      EXPECT_GE(p.y, 0.0f) << x << "," << z;
      EXPECT_LE(p.y, 960.0f) << x << "," << z;
    }
  // The camera's centre ray lands on the ground layer, inside the farm.
  engine::Ray ray = camera->ScreenPointToRay({270, 480});
  std::vector<engine::RaycastHit> hits;
  scene.physics().RaycastAll(ray, 100.0f, game::LayerMask(game::kGroundLayer), hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_LT(std::abs(hits[0].point.x), game::kFarmHalfWidth);
  EXPECT_LT(std::abs(hits[0].point.z), game::kFarmHalfDepth);

  // Some nests are open, the rest wait for the upgrade.
  std::vector<game::NestObject*> open = scene.FindComponents<game::NestObject>();
  std::erase_if(open, [](game::NestObject* n) { return !n->gameObject()->activeInHierarchy(); });
  auto* manager = scene.FindComponent<game::AnimalManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_GE(open.size(), 1u);
  EXPECT_GT(manager->Nests().size(), open.size());

  // No animals yet, no names, no outlines: the player discovers them by hatching.
  EXPECT_EQ(manager->AnimalsCount(), 0);
  EXPECT_TRUE(scene.FindComponents<game::AnimalBody>().empty());
  for (auto* text : scene.FindComponents<engine::WorldText>())
    EXPECT_FALSE(text->gameObject()->activeInHierarchy()) << "a name shown: " << text->text;
  EXPECT_EQ(scene.FindComponents<game::EggObject>().size(), 2u);
}

// A fresh player hatches both tutorial eggs: nothing is written until the tutorial is complete,
// then the whole farm at once, and the tutorial is reported once.
TEST_F(MainSceneTest, TheTutorialSavesFromItsSecondHatchOn) {
  ASSERT_TRUE(engine::SceneManager::Load(game::kBootScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  engine::Scene& scene = *engine::SceneManager::Active();
  ASSERT_EQ(scene.name(), game::kMainScene);
  engine::SceneManager::Frame(1.0f / 60.0f);
  auto* manager = scene.FindComponent<game::AnimalManager>();
  ASSERT_NE(manager, nullptr);
  const std::string max = std::to_string(manager->MaxAnimals());

  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_EQ(game::DumpFarmState(scene)["count"], "1/" + max);
  scene.BroadcastFocus(false);
  scene.BroadcastFocus(true);
  for (const char* key : {"Animals", "AnimalsPositions", "Eggs", "Time", "TutorialCompleted"})
    EXPECT_FALSE(store_->HasKey(key)) << key << " written during the tutorial";

  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_EQ(game::DumpFarmState(scene)["count"], "2/" + max);
  EXPECT_TRUE(store_->HasKey("TutorialCompleted"));
  const std::string animals = store_->GetString("Animals");
  EXPECT_EQ(std::count(animals.begin(), animals.end(), '!'), 1) << animals;
  int reported = 0;
  for (const auto& row : store_->ReadOutbox()) reported += row.name == "tutorial_completed" ? 1 : 0;
  EXPECT_EQ(reported, 1);
  EXPECT_FALSE(game::HatchFirstRipeEgg(game::PlayerHands::Direct())) << "no egg is left to hatch";
}

// Twenty minutes of play, a quit, five minutes closed and a new start: the same animals at the
// same places, and every egg's timer shorter by the time the game was closed.
TEST_F(MainSceneTest, TheFarmComesBackAfterARestart) {
  engine::WallClock::SetManual(engine::WallClock::TimePoint{} + std::chrono::hours(24 * 365 * 55));
  ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  engine::SceneManager::Frame(1.0f / 60.0f);
  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  // Long frames: the farm's logic and timers see twenty minutes, physics drops its backlog.
  constexpr float kStep = 1.0f;
  for (int i = 0; i < static_cast<int>(20 * 60 / kStep); ++i) {
    engine::SceneManager::Frame(kStep);
    engine::WallClock::Advance(kStep);
  }
  engine::SceneManager::Active()->BroadcastFocus(false);  // quitting saves as a focus loss does
  const nlohmann::json before = game::DumpFarmState(*engine::SceneManager::Active());
  const std::string positions = store_->GetString("AnimalsPositions");
  engine::SceneManager::Unload();
  ASSERT_GE(before["animals"].size(), 2u);

  engine::WallClock::Advance(300.0);
  engine::ResetTime();  // a new process: no frame has run yet
  ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
  const nlohmann::json after = game::DumpFarmState(*engine::SceneManager::Active());
  ASSERT_EQ(after["animals"].size(), before["animals"].size());
  for (std::size_t i = 0; i < before["animals"].size(); ++i) {
    const auto& b = before["animals"][i];
    const auto& a = after["animals"][i];
    EXPECT_EQ(a["head"], b["head"]);
    EXPECT_EQ(a["body"], b["body"]);
    EXPECT_EQ(a["legs"], b["legs"]);
    EXPECT_EQ(a["rarity"], b["rarity"]);
    EXPECT_EQ(a["colour"], b["colour"]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a["position"][k].get<double>(), b["position"][k].get<double>(), 2e-3);
  }
  // Saved positions are written with seven significant digits and read back as written.
  EXPECT_EQ(store_->GetString("AnimalsPositions"), positions);
  ASSERT_EQ(after["eggs"].size(), before["eggs"].size());
  for (std::size_t i = 0; i < before["eggs"].size(); ++i) {
    EXPECT_EQ(after["eggs"][i]["nest"], before["eggs"][i]["nest"]);
    EXPECT_EQ(after["eggs"][i]["rarity"], before["eggs"][i]["rarity"]);
    EXPECT_NEAR(after["eggs"][i]["timeLeft"].get<double>(), before["eggs"][i]["timeLeft"].get<double>() - 300.0, 0.01);
  }
}

// Records, eggs and saves point at species templates, so a reloaded farm must hand out the very same
// ones: the process's shared content, not a fresh copy per scene.
TEST_F(MainSceneTest, ReloadingTheFarmKeepsTheSharedSpecies) {
  auto species = [] {
    std::vector<const game::AnimalData*> out;
    auto* storage = engine::SceneManager::Active()->FindComponent<game::AnimalStorage>();
    if (storage == nullptr) return out;
    for (const auto& data : storage->Data()) out.push_back(data.get());
    return out;
  };
  ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  const std::vector<const game::AnimalData*> first = species();
  ASSERT_FALSE(first.empty());

  engine::SceneManager::Unload();
  ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_EQ(species(), first);

  std::vector<const game::AnimalData*> shared;
  for (const auto& data : game::ContentLoader::SharedCatalogue().Animals()) shared.push_back(data.get());
  EXPECT_EQ(first, shared);
  ASSERT_NE(game::GameConfig::instance, nullptr);
  EXPECT_EQ(game::GameConfig::instance->Properties(), &game::ContentLoader::SharedProperties());
}

}  // namespace
