/*
 * Checks that a failing ENGINE_ASSERT prints its message with file and line and ends the process,
 * and that a holding one evaluates its condition exactly once.
 */
#include "engine/log/assert.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(AssertDeathTest, FailurePrintsMessageAndPlaceThenAborts) {
  EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3, "sums are broken"),
               R"(^assert: sums are broken \(.*assert_test\.cpp:[0-9]+\))");
}

TEST(Assert, HoldingConditionIsEvaluatedOnceAndPasses) {
  int evaluations = 0;
  // The increment is part of the condition, so a macro that expanded it twice would leave
  // evaluations at 2.
  ENGINE_ASSERT(++evaluations == 1, "evaluated twice");
  EXPECT_EQ(evaluations, 1);
}

}  // namespace
}  // namespace engine
