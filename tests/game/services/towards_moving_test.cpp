/*
 * Checks one step of constant-speed movement towards a target, where the step length is the global
 * frame time multiplied by the speed. Each table row becomes its own named test, which sets the
 * frame time, asks for one position and compares it by component.
 */
#include "game/services/towards_moving.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/time/time.h"

namespace {

using engine::Vector3;

struct Step {
  std::string name;
  Vector3 from, to;
  float dt, speed;
  Vector3 expected;
};
void PrintTo(const Step& c, std::ostream* os) { *os << c.name; }


class TowardsMovingStep : public ::testing::TestWithParam<Step> {
 protected:
  // The frame time is global state, so it is reset before another test can read it.
  void TearDown() override { engine::ResetTime(); }
};

TEST_P(TowardsMovingStep, AdvancesAtConstantSpeedWithoutOvershooting) {
  const Step& s = GetParam();
  engine::MutableTime().delta = s.dt;
  const Vector3 got = game::TowardsMoving().GetPosition(s.from, s.to, s.speed);
  EXPECT_NEAR(got.x, s.expected.x, 1e-5f);
  EXPECT_NEAR(got.y, s.expected.y, 1e-5f);
  EXPECT_NEAR(got.z, s.expected.z, 1e-5f);
}

// In the first row the step is 0.1 * 10 = 1 unit along a distance of 5, so (3, 4, 0) / 5 gives
// (0.6, 0.8, 0).
INSTANTIATE_TEST_SUITE_P(
    Towards, TowardsMovingStep,
    ::testing::Values(Step{"OneStepAlongTheWay", {0, 0, 0}, {3, 4, 0}, 0.1f, 10, {0.6f, 0.8f, 0}},
                      Step{"WithinOneStepLandsOnTarget", {0, 0, 0}, {0, 0.5f, 0}, 0.1f, 10, {0, 0.5f, 0}},
                      Step{"ExactlyOneStepLandsOnTarget", {1, 1, 1}, {1, 1, 2}, 0.1f, 10, {1, 1, 2}},
                      Step{"OnTargetStaysThere", {2, 2, 2}, {2, 2, 2}, 0.1f, 10, {2, 2, 2}},
                      Step{"ZeroFrameTimeStaysPut", {0, 0, 0}, {5, 0, 0}, 0.0f, 10, {0, 0, 0}},
                      // A negative step never counts as arrived: it backs away from the target.
                      Step{"NegativeSpeedBacksAway", {0, 0, 0}, {0.5f, 0, 0}, 0.1f, -2, {-0.2f, 0, 0}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
