/*
 * Feeds raw pad and key input and checks what the on-screen joystick reads after DeviceInput has
 * passed it on. Each table case resets the input, feeds one pad vector and up to two keys, runs a
 * single frame and compares both axes. The input state is static and shared, so it is also reset
 * when a test ends.
 */
#include "game/services/device_input.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/joystick.h"
#include "tests/support/scene_fixture.h"

namespace {

class DeviceInputTest : public testing_support::SceneTest {
 protected:
  DeviceInputTest() {
    stick = scene().CreateObject("Stick")->AddComponent<engine::Joystick>();
    // With a range of one and no dead zone, the stick's reading can be compared directly with the
    // fed vector.
    stick->handleRange = 1.0f;
    stick->deadZone = 0.0f;
    scene().CreateObject("Devices")->AddComponent<game::DeviceInput>()->joystick = stick;
  }
  ~DeviceInputTest() override { engine::Input::Reset(); }
  engine::Joystick* stick = nullptr;
};

TEST_F(DeviceInputTest, PadStickAndKeysMoveTheOnScreenStickUnlessAFingerHoldsIt) {
  using engine::Input;
  using engine::Key;
  struct Case {
    engine::Vector2 pad;
    Key key1, key2;
    engine::Vector2 axes;
  } cases[] = {
      {{0.6f, -0.8f}, Key::Unknown, Key::Unknown, {0.6f, -0.8f}},
      {{2.0f, 0.0f}, Key::Unknown, Key::Unknown, {1.0f, 0.0f}},     // clamped to the rim
      {{0.1f, 0.1f}, Key::Left, Key::Unknown, {-1.0f, 0.0f}},       // a resting pad leaves it to the keys
      {{0.0f, 0.0f}, Key::W, Key::D, {0.70710678f, 0.70710678f}},  // diagonals reach the rim, not beyond
      {{0.0f, 0.0f}, Key::Down, Key::Unknown, {0.0f, -1.0f}},
      {{0.0f, 0.0f}, Key::Unknown, Key::Unknown, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    Input::Reset();
    Input::FeedPadAxis(c.pad);
    if (c.key1 != Key::Unknown) Input::FeedKeyDown(c.key1);
    if (c.key2 != Key::Unknown) Input::FeedKeyDown(c.key2);
    Frames(1);
    EXPECT_NEAR(stick->Horizontal(), c.axes.x, 1e-5f) << c.pad.x << " " << static_cast<int>(c.key1);
    EXPECT_NEAR(stick->Vertical(), c.axes.y, 1e-5f) << c.pad.x << " " << static_cast<int>(c.key1);
  }
  // A finger on the knob wins over the pad.
  Input::Reset();
  Input::FeedPadAxis({1.0f, 0.0f});
  // Screen y runs opposite to the stick's vertical axis, so a press at -1 reads as +1.
  stick->OnUiPress({0.0f, -1.0f});
  Frames(1);
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-5f);
  EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-5f);
}

}  // namespace
