// Pointer presses are ray cast from the pressed scene's own main camera.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::GameObject;
using engine::Scene;

// Sits on the same object as the box collider, so a ray that hits the box shows up as one more
// press.
struct PressProbe : engine::Component {
  int presses = 0;
  void OnPointerPress() override { ++presses; }
};

// A main camera at z = -10 looking down +z, and a box in front of it at `x`.
PressProbe* Stage(Scene& scene, float cameraX, float boxX) {
  GameObject* eye = scene.CreateObject("camera");
  eye->transform().SetPosition({cameraX, 0, -10});
  eye->AddComponent<engine::Camera>()->isMain = true;
  GameObject* box = scene.CreateObject("box");
  box->transform().SetPosition({boxX, 0, 0});
  box->AddComponent<engine::BoxCollider>();
  return box->AddComponent<PressProbe>();
}

class Picking : public testing_support::SceneTest {
 protected:
  // On an 800 by 600 screen the presses at (400, 300) are in the centre, so the ray runs straight
  // along the camera's view and hits a box with the same x.
  Picking() { engine::Screen::SetSize(800, 600); }
  // Input is shared by all scenes; the scene whose frame runs next handles the press. The release
  // gets its own frame so that the next call counts as a new press.
  void Press(Scene& s) {
    engine::Input::FeedPointerDown({400, 300});
    s.Frame(1.0f / 60.0f);
    engine::Input::FeedPointerUp({400, 300});
    s.Frame(1.0f / 60.0f);
  }
};

TEST_F(Picking, EachSceneCastsFromItsOwnMainCamera) {
  // Scene A, alive and made first, looks at its box 50 units off to the side of B's.
  PressProbe* inA = Stage(scene(), 50.0f, 50.0f);
  Scene b("B");
  // A ray from A's camera would run along x = 50 and miss this box at 0, so using the wrong camera
  // would leave the count at 0.
  PressProbe* inB = Stage(b, 0.0f, 0.0f);
  scene().Frame(1.0f / 60.0f);
  b.Frame(1.0f / 60.0f);

  EXPECT_EQ(b.mainCamera()->gameObject()->scene().name(), "B");
  Press(b);
  EXPECT_EQ(inB->presses, 1) << "a press in front of B's box hits it while A is alive";
  EXPECT_EQ(inA->presses, 0);

  Press(scene());
  EXPECT_EQ(inA->presses, 1);
  EXPECT_EQ(inB->presses, 1);
}

TEST_F(Picking, ASceneWithoutAMainCameraPicksNothing) {
  PressProbe* box = Stage(scene(), 0.0f, 0.0f);
  scene().Frame(1.0f / 60.0f);
  // The camera was main for a whole frame first, so a scene that went on using it would still hit
  // the box.
  scene().mainCamera()->isMain = false;
  Press(scene());
  EXPECT_EQ(box->presses, 0);
  EXPECT_EQ(scene().mainCamera(), nullptr);
}

TEST_F(Picking, APressTheInterfaceTookSkipsTheWorld) {
  PressProbe* box = Stage(scene(), 0.0f, 0.0f);
  // The hook captures this by reference, so clearing it later lets presses through without
  // replacing the hook.
  bool took = true;
  scene().uiPointerHook = [&] { return took && engine::Input::PointerPressed(); };
  scene().Frame(1.0f / 60.0f);
  engine::Input::FeedPointerDown({400, 300});
  scene().Frame(1.0f / 60.0f);
  EXPECT_TRUE(scene().pointerOverUi());
  EXPECT_EQ(box->presses, 0);
  engine::Input::FeedPointerUp({400, 300});
  scene().Frame(1.0f / 60.0f);
  EXPECT_FALSE(scene().pointerOverUi()) << "the mark ends with the frame of the release";

  took = false;
  Press(scene());
  EXPECT_EQ(box->presses, 1);
}

}  // namespace
