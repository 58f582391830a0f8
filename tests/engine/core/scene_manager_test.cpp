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

// Loads and unloads asked for by a start, while the fresh scene's starts are still running.
class ReloadsOnStart : public engine::Component {
 public:
  static inline int starts = 0;
  void OnStart() override {
    ++starts;
    engine::SceneManager::Reload();
  }
};
class UnloadsOnStart : public engine::Component {
 public:
  void OnStart() override { engine::SceneManager::Unload(); }
};
class CountsStarts : public engine::Component {
 public:
  static inline int starts = 0;
  void OnStart() override { ++starts; }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetTime();
    engine::SceneManager::Register("Quitting", [](engine::Scene& s) {
      s.CreateObject("button")->AddComponent<UnloadsOnFrame>();
      s.CreateObject("ticker")->AddComponent<engine::Component>();
    });
    engine::SceneManager::Register("Restless", [](engine::Scene& s) {
      s.CreateObject("again")->AddComponent<ReloadsOnStart>();
    });
    engine::SceneManager::Register("Vanishing", [](engine::Scene& s) {
      s.CreateObject("gone")->AddComponent<UnloadsOnStart>();
      s.CreateObject("after")->AddComponent<CountsStarts>();
    });
    ReloadsOnStart::starts = 0;
    CountsStarts::starts = 0;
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

TEST_F(SceneManagerTest, LoadsAndUnloadsAskedForByAStartWaitForTheStartsToFinish) {
  // Every start of the scene runs, then it goes: nothing runs in a freed scene.
  ASSERT_TRUE(engine::SceneManager::Load("Vanishing"));
  EXPECT_EQ(CountsStarts::starts, 1);
  EXPECT_EQ(engine::SceneManager::Active(), nullptr);

  // A scene that reloads itself from its start does not hang the load: a few rebuilds at once,
  // then one a frame.
  ASSERT_TRUE(engine::SceneManager::Load("Restless"));
  const int atLoad = ReloadsOnStart::starts;
  EXPECT_GE(atLoad, 2);
  ASSERT_NE(engine::SceneManager::Active(), nullptr);
  engine::SceneManager::Frame(0.02f);
  EXPECT_GT(ReloadsOnStart::starts, atLoad);
}

}  // namespace
