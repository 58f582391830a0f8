// A loaded scene is complete before the app draws it or feeds it input: a boot scene that loads the
// game from its start, and the game scene that builds its world in its starts, as the real ones do.
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/view/scene_packet.h"
#include "engine/time/time.h"

namespace {

class LoadsFarmOnStart : public engine::Component {
 public:
  void OnStart() override { engine::SceneManager::Load("Farm"); }
};

// Builds the visible world in its start, then notes what each frame's input looked like.
class BuildsOnStart : public engine::Component {
 public:
  static inline int pressesSeen = 0;
  void OnStart() override {
    engine::GameObject* ground = gameObject()->scene().CreateObject("Ground");
    auto* r = ground->AddComponent<engine::MeshRenderer>();
    r->pieces.push_back({engine::Primitive::Box, false, glm::mat4(1.0f), 0});
  }
  void OnFrame() override {
    if (engine::Input::PointerPressed()) ++pressesSeen;
  }
};

class FirstFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetTime();
    engine::Input::Reset();
    engine::Screen::SetSize(90, 160);
    BuildsOnStart::pressesSeen = 0;
    engine::SceneManager::Register("Boot", [](engine::Scene& s) {
      s.CreateObject("Boot")->AddComponent<LoadsFarmOnStart>();
    });
    engine::SceneManager::Register("Farm", [](engine::Scene& s) {
      s.CreateObject("Camera")->AddComponent<engine::Camera>();
      s.CreateObject("Farm")->AddComponent<BuildsOnStart>();
    });
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SceneManager::ClearRegistry();
    engine::Input::Reset();
    engine::ResetTime();
  }

  static std::size_t MeshesInFirstPicture() {
    engine::render::FramePacket packet;
    engine::render::BuildScenePacket(*engine::SceneManager::Active(), packet);
    return packet.passes.empty() ? 0 : packet.passes[0].meshes.size();
  }
};

TEST_F(FirstFrame, TheFirstPictureAfterBootAndAfterAReloadShowsTheBuiltScene) {
  ASSERT_TRUE(engine::SceneManager::Load("Boot"));
  ASSERT_NE(engine::SceneManager::Active(), nullptr);
  EXPECT_EQ(engine::SceneManager::Active()->name(), "Farm") << "the boot scene's load happens within Load";
  EXPECT_EQ(MeshesInFirstPicture(), 1u);

  engine::SceneManager::Frame(1.0f / 60.0f);
  ASSERT_TRUE(engine::SceneManager::Reload());
  EXPECT_EQ(MeshesInFirstPicture(), 1u) << "a reload is complete before its first picture too";
}

TEST_F(FirstFrame, TheFirstInputAfterBootReachesTheGameScene) {
  ASSERT_TRUE(engine::SceneManager::Load("Boot"));
  engine::Input::FeedPointerDown({45, 80});
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_EQ(BuildsOnStart::pressesSeen, 1);
}

}  // namespace
