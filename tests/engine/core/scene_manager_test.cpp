#include "engine/core/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/time/time.h"

namespace {

// Asks for the scene to go away from inside the frame, as a "back to the title" button would.
class UnloadsOnFrame : public engine::Component {
 public:
  void OnFrame() override { engine::SceneManager::Unload(); }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetTime();
    engine::SceneManager::Register("Quitting", [](engine::Scene& s) {
      s.CreateObject("button")->AddComponent<UnloadsOnFrame>();
      s.CreateObject("ticker")->AddComponent<engine::Component>();
    });
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SceneManager::ClearRegistry();
    engine::ResetTime();
  }
};

TEST_F(SceneManagerTest, UnloadDuringAFrameWaitsForTheFrameToFinish) {
  ASSERT_TRUE(engine::SceneManager::Load("Quitting"));
  engine::SceneManager::Frame(0.02f);
  EXPECT_EQ(engine::SceneManager::Active(), nullptr);
  EXPECT_EQ(engine::Scene::Active(), nullptr);
  engine::SceneManager::Frame(0.02f);  // nothing left to run
}

}  // namespace
