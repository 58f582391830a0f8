#include "game/services/input_system.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/ui/joystick.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Vector3;

class InputSystemTest : public testing_support::SceneTest {
 protected:
  InputSystemTest() {
    engine::GameObject* o = scene().CreateObject("Input");
    input = o->AddComponent<game::InputSystem>();
    // A stick outside any canvas has its centre at the origin; with a range of one pixel and no
    // dead zone a press at (h, -v) reads exactly (h, v).
    stick = scene().CreateObject("Stick")->AddComponent<engine::Joystick>();
    stick->handleRange = 1.0f;
    stick->deadZone = 0.0f;
    input->joystick = stick;
  }
  void Push(float h, float v) { stick->OnUiPress({h, -v}); }

  game::InputSystem* input = nullptr;
  engine::Joystick* stick = nullptr;
};

struct StickCase {
  float h, v;
  bool locked;
  Vector3 rotation;   // GetRotation((0, 1, 0))
  Vector3 direction;  // GetDirection((1, 0, 0), (0, 0, 1))
  float magnitude;
};

TEST_F(InputSystemTest, KnobPositionsGiveDirectionTurnAndStrength) {
  const StickCase cases[] = {
      {-1, 0, false, {0, -90, 0}, {-1, 0, 0}, 1},
      {1, 0, false, {0, 90, 0}, {1, 0, 0}, 1},
      {0, 1, false, {0, 0, 0}, {0, 0, 1}, 1},
      {0, -1, false, {0, 180, 0}, {0, 0, -1}, 1},
      {0.6f, 0.8f, false, {0, 36.8699f, 0}, {0.6f, 0, 0.8f}, 1},
      {0.3f, 0.4f, false, {0, 36.8699f, 0}, {0.3f, 0, 0.4f}, 0.5f},
      // Locked: no direction, no turn, but the strength still shows.
      {0.6f, 0.8f, true, {0, 0, 0}, {0, 0, 0}, 1},
  };
  for (const StickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "h=" << c.h << " v=" << c.v << " locked=" << c.locked);
    Push(c.h, c.v);
    if (c.locked) input->Lock(); else input->Unlock();
    const Vector3 r = input->GetRotation({0, 1, 0});
    const Vector3 d = input->GetDirection({1, 0, 0}, {0, 0, 1});
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r[i], c.rotation[i], 1e-3f);
      EXPECT_NEAR(d[i], c.direction[i], 1e-5f);
    }
    EXPECT_NEAR(input->DirectionMagnitude(), c.magnitude, 1e-5f);
    EXPECT_NEAR(input->DirectionSqrMagnitude(), c.magnitude * c.magnitude, 1e-5f);
  }
}

TEST_F(InputSystemTest, MissingOrReleasedStickReadsAsResting) {
  Push(1, 0);
  stick->OnUiRelease({1, 0}, true);
  EXPECT_EQ(input->DirectionMagnitude(), 0.0f);
  EXPECT_EQ(input->GetRotation({0, 1, 0}), Vector3(0.0f));

  input->joystick = nullptr;
  EXPECT_EQ(input->GetDirection({1, 0, 0}, {0, 0, 1}), Vector3(0.0f));
  EXPECT_EQ(input->DirectionSqrMagnitude(), 0.0f);
}

TEST_F(InputSystemTest, DragFlagFollowsThePointerAfterSubscribersAndOutlivesTheService) {
  std::vector<bool> seen;
  input->OnPointerDown.Subscribe([&] { seen.push_back(game::InputSystem::GetPointerDrag()); });
  input->OnPointerUp.Subscribe([&] { seen.push_back(game::InputSystem::GetPointerDrag()); });
  input->PointerDown();
  EXPECT_TRUE(game::InputSystem::GetPointerDrag());

  // A newer service replaces the older one; the flag is shared and stays set.
  auto* second = scene().CreateObject("Input2")->AddComponent<game::InputSystem>();
  EXPECT_EQ(game::InputSystem::instance, second);
  EXPECT_TRUE(input->IsDestroyed());
  Frames(1);
  EXPECT_TRUE(game::InputSystem::GetPointerDrag());
  second->PointerUp();
  EXPECT_FALSE(game::InputSystem::GetPointerDrag());
  // Subscribers see the flag as it was before the call.
  EXPECT_EQ(seen, (std::vector<bool>{false}));
}

}  // namespace
