/*
 * Checks the ranges, repeatability and independence of the engine's random draws. The Random tests
 * share static generator state, so each one seeds it before drawing and does not depend on which
 * test ran earlier. SystemRandom is used through instances, whose starting seeds come from a
 * source that is switched for all of them.
 */
#include "engine/random/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Random, IntegerDrawsExcludeTheUpperBound) {
  engine::Random::Seed(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(engine::Random::Range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  // An empty range returns its bound, although the upper bound is otherwise excluded.
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
}

TEST(Random, RealDrawsStayInsideBothBounds) {
  engine::Random::Seed(7);
  for (int i = 0; i < 2000; ++i) {
    float v = engine::Random::Range(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_EQ(engine::Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SeedingRepeatsTheSequence) {
  engine::Random::Seed(99);
  int a = engine::Random::Range(0, 1000000);
  engine::Random::Seed(99);
  EXPECT_EQ(engine::Random::Range(0, 1000000), a);
}

TEST(Random, UnitVectorsHaveLengthOne) {
  engine::Random::Seed(3);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(glm::length(engine::Random::OnUnitSphere()), 1.0f, 1e-5f);
}

TEST(SystemRandom, GeneratorsMadeBackToBackDifferAndASeedSourceRepeatsThem) {
  engine::SystemRandom::UseEntropySeedSource();
  engine::SystemRandom a, b;
  int sameCount = 0;
  for (int i = 0; i < 20; ++i) sameCount += a.Next(0, 1 << 30) == b.Next(0, 1 << 30);
  // Chance matches are allowed; only twenty equal pairs out of twenty fail.
  EXPECT_LT(sameCount, 20);

  engine::SystemRandom::SetSeedSource(5);
  engine::SystemRandom c;
  int first = c.Next(0, 1 << 30);
  engine::SystemRandom::SetSeedSource(5);
  engine::SystemRandom d;
  EXPECT_EQ(d.Next(0, 1 << 30), first);
  // Restores the shared source so later tests do not inherit fixed seeds.
  engine::SystemRandom::UseEntropySeedSource();
}

}  // namespace
