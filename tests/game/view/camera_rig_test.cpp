#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/joystick.h"
#include "game/core/player_settings.h"
#include "game/services/input_system.h"
#include "game/services/movement_system.h"
#include "game/view/camera_config.h"
#include "game/view/camera_controller.h"
#include "game/view/camera_target.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A rig at the origin whose camera looks down at 60 degrees, following a target object, with one
// physics step per frame (frame time = step time = 0.02 s).
class CameraRigTest : public testing_support::SceneTest {
 protected:
  static constexpr float kStep = 0.02f;

  CameraRigTest() {
    engine::MutableTime().fixedDelta = kStep;
    game::PlayerSettings::SetReducedMotion(false);
    scene().CreateObject("Services")->AddComponent<game::MovementSystem>();
    config = scene().CreateObject("Config")->AddComponent<game::CameraConfig>();
    config->Distance = 10.0f;
    config->SpeedMoving = 5.0f;
    target = &scene().CreateObject("Target")->transform();
    engine::GameObject* rigObject = scene().CreateObject("Rig");
    engine::GameObject* camObject = scene().CreateObject("Cam", &rigObject->transform());
    camObject->transform().SetLocalRotation(engine::math::Euler(60.0f, 0.0f, 0.0f));
    cam = camObject->AddComponent<engine::Camera>();
    cam->isMain = true;
    cam->fieldOfView = 60.0f;
    rig = rigObject->AddComponent<game::CameraController>();
    rig->Cam = cam;
    rig->FollowingTarget = target;
  }
  ~CameraRigTest() override { game::PlayerSettings::SetReducedMotion(false); }
  void Step(int n = 1) { Frames(n, kStep); }

  game::CameraConfig* config = nullptr;
  engine::Transform* target = nullptr;
  engine::Camera* cam = nullptr;
  game::CameraController* rig = nullptr;
};

TEST_F(CameraRigTest, FollowDistanceOffsetsAndFieldOfViewEaseOnTheirCurves) {
  Step();  // the start placement and the first step
  // The camera was put behind the rig along its view, at the configured distance; the field of view
  // never passed through 0.
  ExpectNear(cam->transform().position(), Vector3(0.0f, 8.660254f, -5.0f));
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);

  target->SetPosition({10.0f, 0.0f, 0.0f});
  config->Distance = 20.0f;
  config->OffsetPosition = {0.0f, 1.0f, 0.0f};
  config->OffsetRotation = {-30.0f, 0.0f, 0.0f};
  rig->IncreaseFOV(10.0f);
  const Vector3 startLocal = cam->transform().localPosition();
  const Vector3 goal = engine::math::Normalized(rig->startCamPosition) * 20.0f + Vector3(0.0f, 1.0f, 0.0f);
  float fov = 60.0f, targetFov = 70.0f;
  for (int n = 1; n <= 30; ++n) {
    Step();
    // Each step covers s x SpeedMoving = 0.1 of the way left, the angles half that.
    const float left = std::pow(0.9f, static_cast<float>(n));
    EXPECT_NEAR(rig->transform().position().x, 10.0f - 10.0f * left, 1e-3f) << n;
    ExpectNear(cam->transform().localPosition(), goal + (startLocal - goal) * left, 1e-3f);
    // The view widens toward a target that falls back 3 degrees per second of step time.
    fov += (targetFov - fov) * 2.0f * kStep;
    targetFov = std::max(60.0f, targetFov - 3.0f * kStep);
    EXPECT_NEAR(cam->fieldOfView, fov, 1e-3f) << n;
  }
  EXPECT_LT(engine::math::Angle(rig->transform().localRotation(), engine::math::Euler(-30.0f, 0.0f, 0.0f)), 30.0f * 0.25f);

  rig->IncreaseFOV(0.0f);
  EXPECT_FLOAT_EQ(rig->targetFov(), 60.0f);
}

TEST_F(CameraRigTest, ShakeMovesTheRigOnlyWhileItLastsAndReducedMotionKeepsItOnTarget) {
  Step();
  rig->Shake();
  EXPECT_TRUE(rig->isShaking());
  EXPECT_NEAR(engine::math::Magnitude(rig->shaking()), 0.062f, 1e-5f);
  bool moved = false;
  for (int i = 0; i < 10; ++i) {
    Step();
    moved = moved || engine::math::Magnitude(rig->transform().position()) > 1e-4f;
  }
  EXPECT_TRUE(moved);
  // Nine offsets 0.05 s apart, then over: no offset is left behind and the rig settles back.
  Step(20);
  EXPECT_FALSE(rig->isShaking());
  EXPECT_EQ(rig->shaking(), Vector3(0.0f));
  Step(200);
  EXPECT_LT(engine::math::Magnitude(rig->transform().position()), 1e-3f);

  game::PlayerSettings::SetReducedMotion(true);
  rig->Shake();
  for (int i = 0; i < 30; ++i) {
    Step();
    EXPECT_LT(engine::math::Magnitude(rig->transform().position()), 1e-3f);
  }
}

TEST_F(CameraRigTest, ShowFliesThereWaitsAndFollowsAgain) {
  Step();
  rig->Show(Vector3(6.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_FALSE(rig->FollowingTarget);
  Step(25);  // 12 units a second: there after half a second
  ExpectNear(rig->transform().position(), Vector3(6.0f, 0.0f, 0.0f));
  Step(30);  // still waiting
  EXPECT_FALSE(rig->FollowingTarget);
  Step(30);
  EXPECT_EQ(rig->FollowingTarget, target);

  // With reduced motion the flight is cut to its end; the return still follows the delay.
  game::PlayerSettings::SetReducedMotion(true);
  engine::Transform* poi = &scene().CreateObject("Nest")->transform();
  poi->SetPosition({-4.0f, 0.0f, 2.0f});
  rig->Show(*poi, 0.5f);
  ExpectNear(rig->transform().position(), poi->position());
  Step(30);
  EXPECT_EQ(rig->FollowingTarget, target);

  // A show during a show: the second remembers nothing to follow, so the rig stays still after it.
  game::PlayerSettings::SetReducedMotion(false);
  rig->Show(Vector3(3.0f, 0.0f, 0.0f), 0.2f);
  rig->Show(Vector3(0.0f, 0.0f, 3.0f), 0.2f);
  Step(100);
  EXPECT_FALSE(rig->FollowingTarget);
  rig->ResetTarget();
  EXPECT_EQ(rig->FollowingTarget, target);
}

// The follow target leads along the reference's forward by radius squared times the stick.
TEST(CameraTargetTest, LeadsByRadiusSquaredTimesTheStick) {
  struct Case {
    float h, v, radius, lead;
  } cases[] = {{0.0f, 0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 2.0f, 4.0f}, {0.6f, 0.0f, 2.0f, 2.4f}, {0.0f, 0.5f, 1.5f, 1.125f}};
  for (const Case& c : cases) {
    engine::ResetTime();
    engine::Scene scene("Lead");
    engine::Scene::SetActive(&scene);
    auto* stick = scene.CreateObject("Stick")->AddComponent<engine::Joystick>();
    stick->handleRange = 1.0f;
    stick->deadZone = 0.0f;
    stick->OnUiPress({c.h, -c.v});
    scene.CreateObject("Input")->AddComponent<game::InputSystem>()->joystick = stick;
    engine::GameObject* anchor = scene.CreateObject("Anchor");
    anchor->transform().SetPosition({1.0f, 0.0f, 1.0f});
    engine::GameObject* boat = scene.CreateObject("Boat", &anchor->transform());
    boat->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // leads along +x
    auto* t = scene.CreateObject("Target", &anchor->transform())->AddComponent<game::CameraTarget>();
    t->_radius = c.radius;
    t->_speed = 5.0f;
    t->_boat = &boat->transform();
    // Speed x frame time = 0.5: half the way per frame.
    scene.Frame(0.1f);
    EXPECT_NEAR(t->transform().position().x, 1.0f + c.lead * 0.5f, 1e-4f) << c.h << "," << c.v;
    for (int i = 0; i < 30; ++i) scene.Frame(0.1f);
    ExpectNear(t->transform().position(), Vector3(1.0f + c.lead, 0.0f, 1.0f));
    engine::Scene::SetActive(nullptr);
  }
  engine::ResetTime();
}

}  // namespace
