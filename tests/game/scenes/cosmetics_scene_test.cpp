// The cosmetics as the Main scene wires them: what a player sees on the farm, not the components
// alone (their own rules are in tests/game/view/).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/core/player_settings.h"
#include "game/scenes/farm_state.h"
#include "game/scenes/scene_list.h"
#include "game/view/eyes_controller.h"

namespace {

class CosmeticsSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    engine::Input::Reset();
    engine::Screen::SetSize(540, 960);
    game::RegisterScenes();
    game::PlayerSettings::SetReducedMotion(false);
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
  }
  static engine::Scene& Load() {
    EXPECT_TRUE(engine::SceneManager::Load(game::kMainScene));
    engine::SceneManager::Frame(1.0f / 60.0f);
    return *engine::SceneManager::Active();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  }

  std::unique_ptr<engine::Store> store_ = engine::Store::OpenInMemory();
};

// A hatched animal on the farm and the baby on the hatching stage are both whole creatures: their
// head carries two eye objects (eyeball and pupil each) that an EyesController keeps rolling.
TEST_F(CosmeticsSceneTest, EveryAssembledAnimalRollsTheTwoEyesOfItsHead) {
  engine::Scene& scene = Load();
  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  Frames(1);
  const std::vector<game::AnimalBody*> bodies = scene.FindComponents<game::AnimalBody>();
  ASSERT_FALSE(bodies.empty());
  for (game::AnimalBody* body : bodies) {
    ASSERT_EQ(body->Eyes().size(), 2u) << body->gameObject()->name();
    engine::Transform* head = body->HeadPlace()->GetChild(0);
    auto* controller = head->gameObject()->GetComponent<game::EyesController>();
    ASSERT_NE(controller, nullptr) << body->gameObject()->name();
    ASSERT_EQ(controller->_eyes.size(), 2u);
    std::vector<engine::Quaternion> was;
    for (int i = 0; i < 2; ++i) {
      engine::Transform* eye = controller->_eyes[i].get();
      ASSERT_NE(eye, nullptr);
      EXPECT_EQ(eye, body->Eyes()[i].get());
      EXPECT_EQ(eye->parent(), head);
      auto* renderer = eye->gameObject()->GetComponent<engine::MeshRenderer>();
      ASSERT_NE(renderer, nullptr);
      EXPECT_EQ(renderer->pieces.size(), 2u) << "an eyeball and its pupil";
      was.push_back(eye->localRotation());
    }
    Frames(3);
    for (int i = 0; i < 2; ++i) EXPECT_NE(controller->_eyes[i]->localRotation(), was[i]) << "eye " << i << " rolls";
  }
}

}  // namespace
