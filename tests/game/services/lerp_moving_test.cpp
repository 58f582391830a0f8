/*
 * Sets the global frame time by hand and checks that one LerpMoving step covers speed times frame
 * time of the way, held between 0 and 1.
 */
#include "game/services/lerp_moving.h"

#include <gtest/gtest.h>

#include "engine/time/time.h"

namespace {

using engine::Vector3;

class LerpMovingTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::ResetTime(); }
  Vector3 StepAt(float dt, float speed) {
    engine::MutableTime().delta = dt;
    return game::LerpMoving().GetPosition(Vector3(0, 0, 0), Vector3(8, 0, -4), speed);
  }
};

TEST_F(LerpMovingTest, CoversTheFrameFractionOfTheRemainingWayClampedToTheWholeWay) {
  // 0.1 x 2.5 = 0.25, and a quarter of (8, 0, -4) is (2, 0, -1).
  EXPECT_EQ(StepAt(0.1f, 2.5f), Vector3(2, 0, -1));    // a quarter
  EXPECT_EQ(StepAt(0.1f, 12.0f), Vector3(8, 0, -4));   // more than all the way: lands
  EXPECT_EQ(StepAt(0.1f, -3.0f), Vector3(0, 0, 0));    // below nothing: stays
}

}  // namespace
