#include "game/scenes/main_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
#include "game/farm/nest_object.h"
#include "game/scenes/layers.h"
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
  }
  std::unique_ptr<engine::Store> store_;
};

TEST_F(MainSceneTest, BootLoadsMainBeforeItsFirstFrame) {
  ASSERT_TRUE(engine::SceneManager::Load(game::kBootScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  ASSERT_NE(engine::SceneManager::Active(), nullptr);
  EXPECT_EQ(engine::SceneManager::Active()->name(), game::kMainScene);
}

TEST_F(MainSceneTest, TheFarmIsSeenFromAboveWithEverySpeciesNamed) {
  ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
  engine::SceneManager::Frame(1.0f / 60.0f);
  engine::Scene& scene = *engine::SceneManager::Active();

  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  float pitch = camera->transform().eulerAngles().x;
  EXPECT_GT(pitch, 40.0f);
  EXPECT_LT(pitch, 60.0f);
  EXPECT_NE(scene.FindComponent<engine::DirectionalLight>(), nullptr);
  ASSERT_NE(game::GameConfig::instance, nullptr);
  EXPECT_NE(game::GameConfig::instance->Properties(), nullptr);

  // The camera's centre ray lands on the ground layer, inside the farm.
  engine::Ray ray = camera->ScreenPointToRay({270, 480});
  std::vector<engine::RaycastHit> hits;
  scene.physics().RaycastAll(ray, 100.0f, game::LayerMask(game::kGroundLayer), hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_LT(std::abs(hits[0].point.x), game::kFarmHalfWidth);
  EXPECT_LT(std::abs(hits[0].point.z), game::kFarmHalfDepth);

  EXPECT_GE(scene.FindComponents<game::NestObject>().size(), 1u);

  auto* storage = scene.FindComponent<game::AnimalStorage>();
  ASSERT_NE(storage, nullptr);
  std::vector<game::AnimalBody*> bodies = scene.FindComponents<game::AnimalBody>();
  EXPECT_EQ(static_cast<int>(bodies.size()), storage->Count());
  std::vector<engine::WorldText*> names = scene.FindComponents<engine::WorldText>();
  for (const auto& species : storage->Data()) {
    bool named = std::any_of(names.begin(), names.end(),
                             [&](engine::WorldText* t) { return t->text == species->AnimalName; });
    EXPECT_TRUE(named) << species->AnimalName;
  }

  EXPECT_NE(scene.FindComponent<engine::Button>(), nullptr);
  EXPECT_NE(scene.FindComponent<engine::Slider>(), nullptr);
  EXPECT_NE(scene.FindComponent<engine::Text>(), nullptr);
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
