#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/time/time.h"
#include "game/core/player_settings.h"
#include "game/view/animal_shadow.h"
#include "game/view/cpu_billboard.h"
#include "game/view/cosmetic_random.h"
#include "game/view/eyes_controller.h"
#include "game/view/spawn_animation.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Vector3;

// The eyes draw their rolls from the cosmetic stream: seeded here, so a roll that happens to aim
// where the eye already looks (it then seems to stand still) is not left to chance.
class CosmeticsTest : public testing_support::SceneTest {
 protected:
  CosmeticsTest() { game::CosmeticRandom() = engine::SystemRandom(20261223u); }

  struct Pair {
    engine::GameObject* animal;
    engine::GameObject* left;
    engine::GameObject* right;
    game::EyesController* eyes;
  };
  // An animal with two eyes and the controller that rolls them.
  Pair RollingPair() {
    engine::GameObject* animal = scene().CreateObject("Animal");
    engine::GameObject* left = scene().CreateObject("EyeL", &animal->transform());
    engine::GameObject* right = scene().CreateObject("EyeR", &animal->transform());
    auto* eyes = animal->AddComponent<game::EyesController>();
    eyes->_eyes = {&left->transform(), &right->transform()};
    return {animal, left, right, eyes};
  }
};

// Ground on layer 8 at y = 0, and an animal whose head is forward and back legs behind.
TEST_F(CosmeticsTest, ShadowStaysOnTheGroundUnderAJumpingAnimalAndKeepsItsPlaceOverAGap) {
  engine::GameObject* ground = scene().CreateObject("Ground");
  ground->SetLayer(8);
  ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
  ground->AddComponent<engine::BoxCollider>()->size = {10.0f, 1.0f, 10.0f};

  engine::GameObject* animal = scene().CreateObject("Animal");
  engine::GameObject* head = scene().CreateObject("Head", &animal->transform());
  head->transform().SetLocalPosition({0.0f, 0.8f, 0.6f});
  engine::GameObject* back = scene().CreateObject("Back", &animal->transform());
  back->transform().SetLocalPosition({0.0f, 0.4f, -0.4f});
  engine::GameObject* disc = scene().CreateObject("Shadow", &animal->transform());
  auto* shadow = animal->AddComponent<game::AnimalShadow>();
  shadow->_headPlace = &head->transform();
  shadow->_backLegPlace = &back->transform();
  shadow->_shadowTransform = &disc->transform();
  shadow->_groundMask = 1u << 8;

  for (float height : {0.0f, 1.5f, 3.0f}) {
    animal->transform().SetPosition({1.0f, height, 2.0f});
    Frames(1, 0.02f);
    // On the grass (just above it), at the middle of head and back legs along the body.
    EXPECT_NEAR(disc->transform().position().y, 0.05f, 1e-4f) << height;
    EXPECT_NEAR(disc->transform().localPosition().z, 0.1f, 1e-5f) << height;
  }
  // Standing still a while, then onto a raised step: the shadow climbs with the ground under it.
  engine::GameObject* step = scene().CreateObject("Step");
  step->SetLayer(8);
  step->transform().SetPosition({-3.0f, 0.0f, 2.0f});
  step->AddComponent<engine::BoxCollider>()->size = {2.0f, 1.0f, 2.0f};
  Frames(20, 0.02f);
  EXPECT_NEAR(disc->transform().position().y, 0.05f, 1e-4f);
  animal->transform().SetPosition({-3.0f, 0.5f, 2.0f});
  Frames(1, 0.02f);
  EXPECT_NEAR(disc->transform().position().y, 0.55f, 1e-4f) << "on the step";

  shadow->_backLegPlace = nullptr;
  const Vector3 last = disc->transform().localPosition();
  animal->transform().SetPosition({30.0f, 0.0f, 0.0f});  // beyond the ground's edge
  Frames(1, 0.02f);
  EXPECT_EQ(disc->transform().localPosition(), last);
}

TEST_F(CosmeticsTest, BillboardPitchesToTheCameraWithYawAndHalfTurnedRollFixed) {
  engine::GameObject* camObject = scene().CreateObject("Cam");
  camObject->AddComponent<engine::Camera>()->isMain = true;
  engine::GameObject* sign = scene().CreateObject("Sign");
  auto* billboard = sign->AddComponent<game::CPUBillboard>();
  struct Case {
    Vector3 camera, offset, euler;
  } cases[] = {
      {{0, 0, -5}, {0, 0, 0}, {0, 0, 180}},        // level with it
      {{0, 5, -5}, {0, 0, 0}, {45, 0, 180}},       // from above: tipped back toward the camera
      {{3, 5, -3}, {0, 30, 0}, {49.6813f, 30, 180}},  // yaw ignores where the camera stands
      {{0, 0, -5}, {10, 20, 5}, {10, 20, 185}},
  };
  for (const Case& c : cases) {
    camObject->transform().SetPosition(c.camera);
    billboard->_offset = c.offset;
    Frames(1);
    const engine::Quaternion want = engine::math::Euler(c.euler);
    EXPECT_LT(engine::math::Angle(sign->transform().rotation(), want), 0.01f) << c.camera.x << "," << c.camera.y;
  }
}

TEST_F(CosmeticsTest, EyeRollsEvenOnAHugeFrameStartOneRollPerFrame) {
  game::PlayerSettings::SetReducedMotion(false);
  auto [animal, left, right, eyes] = RollingPair();
  Frames(1, 1.0f / 60.0f);
  // Ordinary frames: the eye turns a bit each frame.
  const engine::Quaternion before = left->transform().localRotation();
  Frames(3, 1.0f / 60.0f);
  EXPECT_GT(engine::math::Angle(before, left->transform().localRotation()), 0.0f);
  // Very long frames end every roll in its first step: each frame starts the next one, no deeper.
  Frames(200, 1000.0f);
  Frames(2, 0.0f);  // nor does a zero frame time divide by anything
  // Reduced motion: the eyes hold still.
  game::PlayerSettings::SetReducedMotion(true);
  Frames(2, 1.0f / 60.0f);
  const engine::Quaternion held = left->transform().localRotation();
  Frames(10, 1.0f / 60.0f);
  EXPECT_EQ(held, left->transform().localRotation());
  game::PlayerSettings::SetReducedMotion(false);
}

// The controller keeps its eyes looked up from frame to frame: an eye that goes is let go as soon
// as it is removed (a write through a stale look-up is a use after free under the sanitizers), the
// other keeps rolling, and whatever is made next in its place is never turned.
TEST_F(CosmeticsTest, AnEyeThatGoesIsLetGoAndTheOtherKeepsRolling) {
  game::PlayerSettings::SetReducedMotion(false);
  auto [animal, left, right, eyes] = RollingPair();
  Frames(3, 1.0f / 60.0f);
  scene().Destroy(left);
  Frames(1, 1.0f / 60.0f);  // gone at the end of this frame
  engine::GameObject* fresh = scene().CreateObject("Fresh", &animal->transform());
  const engine::Quaternion before = right->transform().localRotation();
  Frames(5, 1.0f / 60.0f);
  EXPECT_NE(right->transform().localRotation(), before) << "the other eye keeps rolling";
  EXPECT_EQ(fresh->transform().localRotation(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

// Ten seconds at 60 frames a second is a dozen rolls per eye: one after another they start
// nothing new, so a farm of rolling eyes costs no allocation per frame.
TEST_F(CosmeticsTest, RollAfterRollAllocatesNothing) {
  game::PlayerSettings::SetReducedMotion(false);
  auto [animal, left, right, eyes] = RollingPair();
  Frames(2);
  int turns = 0;
  engine::Quaternion last = left->transform().localRotation();
  const auto before = testing_support::AllocationCount();
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    turns += last == left->transform().localRotation() ? 0 : 1;
    last = left->transform().localRotation();
  }
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
  EXPECT_GT(turns, 500) << "the eye keeps rolling";
}

TEST_F(CosmeticsTest, SpawnGrowsInAndEndsAtFullSizeThenLeaves) {
  engine::GameObject* egg = scene().CreateObject("Egg");
  auto* spawn = egg->AddComponent<game::SpawnAnimation>();
  spawn->time = 0.5f;
  // Curves that end short of 1: the end is still exactly (1, 1, 1).
  spawn->xcurve = {{{0.0f, 0.0f}, {1.0f, 0.5f}}};
  Frames(1, 0.25f);
  EXPECT_NEAR(egg->transform().localScale().x, 0.25f, 1e-5f);
  EXPECT_NE(egg->GetComponent<game::SpawnAnimation>(), nullptr);
  Frames(1, 0.25f);
  EXPECT_EQ(egg->transform().localScale(), Vector3(1.0f));
  Frames(1, 0.25f);
  EXPECT_EQ(egg->GetComponent<game::SpawnAnimation>(), nullptr);
}

}  // namespace
