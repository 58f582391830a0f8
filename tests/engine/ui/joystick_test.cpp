/*
 * Checks how a joystick turns the pointer's offset from its centre into two axes between -1 and 1.
 * The parameterised cases press at the centre, move by an offset, compare both axes and then
 * release. The press has to land on the stick, since a drag begun elsewhere is ignored.
 */
#include "engine/ui/joystick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::Vector2;

struct StickCase {
  const char* name;
  Vector2 pointer;  // offset from the centre, canvas units; the range is 100
  float horizontal, vertical;
};

class JoystickAxes : public ui_testing::UiTest, public ::testing::WithParamInterface<StickCase> {
 protected:
  JoystickAxes() {
    stick = Box(root(), {300, 1500}, {200, 200})->gameObject()->AddComponent<engine::Joystick>();
    // Offsets up to 20 of the 100 units give 0, and the rest is rescaled so that the output grows
    // from 0 at that edge to 1 at full range.
    stick->deadZone = 0.2f;
    Frames(1);
  }
  engine::Joystick* stick = nullptr;
  const Vector2 centre{300, 1500};
};

TEST_P(JoystickAxes, PointerOffsetGivesAxes) {
  const StickCase& c = GetParam();
  Press(centre);
  Move(centre + c.pointer);
  EXPECT_NEAR(stick->Horizontal(), c.horizontal, 1e-4f);
  EXPECT_NEAR(stick->Vertical(), c.vertical, 1e-4f);
  Release(centre + c.pointer);
  // Letting go resets both axes to exactly zero, hence no tolerance here.
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  EXPECT_EQ(stick->Vertical(), 0.0f);
}

// The diagonal is about 424 units long and is cut to 100 along its own direction, so each axis
// gives 0.707 and not 1.
INSTANTIATE_TEST_SUITE_P(
    Stick, JoystickAxes,
    ::testing::Values(StickCase{"InsideDeadZone", {15, -10}, 0, 0},
                      StickCase{"DeadZoneEdge", {20, 0}, 0, 0},
                      StickCase{"HalfRight", {60, 0}, 0.5f, 0},      // (0.6 - 0.2) / 0.8
                      StickCase{"FullUp", {0, -100}, 0, 1},          // screen up is positive
                      StickCase{"FullDown", {0, 100}, 0, -1},
                      StickCase{"BeyondRangeClamps", {-300, 0}, -1, 0},
                      StickCase{"DiagonalStaysInTheCircle", {300, -300}, std::sqrt(0.5f), std::sqrt(0.5f)}),
    [](const auto& info) { return std::string(info.param.name); });

// A separate name is needed because GoogleTest does not allow TEST_F and TEST_P in one suite.
// Tests here have no parameter, so they must not call GetParam.
class JoystickTest : public JoystickAxes {};

TEST_F(JoystickTest, DragThatStartedOffTheStickMovesNothing) {
  Press({900, 300});
  Move(centre + Vector2{100, 0});
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  EXPECT_FALSE(stick->isHeld());
}

}  // namespace
