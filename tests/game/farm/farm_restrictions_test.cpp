#include "game/farm/farm_restrictions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/random/random.h"
#include "tests/support/farm_fixture.h"

namespace {

using FarmRestrictionsTest = testing_support::FarmTest;

TEST_F(FarmRestrictionsTest, RandomPointsStayInsideTheRectangleOnTheGround) {
  engine::Random::Seed(7);
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (int i = 0; i < 2000; ++i) {
    const engine::Vector3 p = restrictions()->GetRandomPosition();
    ASSERT_GE(p.x, -5.0f);
    ASSERT_LE(p.x, 5.0f);
    ASSERT_GE(p.z, -3.0f);
    ASSERT_LE(p.z, 3.0f);
    ASSERT_EQ(p.y, 0.0f);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  // The whole rectangle is reachable, not a corner of it (x and z drawn independently, not swapped).
  EXPECT_LT(minX, -4.5f);
  EXPECT_GT(maxX, 4.5f);
  EXPECT_LT(minZ, -2.5f);
  EXPECT_GT(maxZ, 2.5f);
}

// Every (x, z) a direction can give, over enough draws to see both multipliers 2 and 3.
std::set<std::pair<float, float>> Outcomes(game::FarmRestrictions& r, engine::Vector3 dir) {
  std::set<std::pair<float, float>> seen;
  engine::Random::Seed(11);
  for (int i = 0; i < 200; ++i) {
    const engine::Vector3 p = r.GetRandomPosition(dir);
    seen.insert({p.x, p.z});
  }
  return seen;
}

TEST_F(FarmRestrictionsTest, PointsAlongADirectionAreTwoOrThreeUnitsFromTheOriginClamped) {
  using Set = std::set<std::pair<float, float>>;
  struct Case {
    engine::Vector3 dir;
    Set expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {{2.0f, 0.0f}, {3.0f, 0.0f}}},
      {{0, 0, 1}, {{0.0f, 2.0f}, {0.0f, 3.0f}}},        // 3 fits exactly
      {{0, 0, -1.2f}, {{0.0f, -2.4f}, {0.0f, -3.0f}}},  // 3.6 clamps to the edge
      {{-2, 0, 2}, {{-4.0f, 3.0f}, {-5.0f, 3.0f}}},     // both axes clamp independently
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir " << c.dir.x << "," << c.dir.z);
    EXPECT_EQ(Outcomes(*restrictions(), c.dir), c.expected);
  }
}

TEST_F(FarmRestrictionsTest, HeightOfADirectionIsScaledNotClamped) {
  engine::Random::Seed(3);
  const engine::Vector3 p = restrictions()->GetRandomPosition({0.0f, 1.0f, 0.0f});
  EXPECT_TRUE(p.y == 2.0f || p.y == 3.0f) << p.y;
}

}  // namespace
