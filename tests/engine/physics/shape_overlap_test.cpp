#include "engine/physics/shape_overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using engine::CapsuleShape;
using engine::OrientedBox;
using engine::ShapesTouch;
using engine::SphereShape;
using engine::Vector3;

float PointBoxDistance2(const Vector3& p, const Vector3& half) {
  const Vector3 d = p - glm::clamp(p, -half, half);
  return glm::dot(d, d);
}

// The nearest of many points along the segment: slow, but plainly right.
float SampledSegmentBoxDistance2(const Vector3& p0, const Vector3& p1, const Vector3& half) {
  float best = PointBoxDistance2(p0, half);
  constexpr int kSamples = 2000;
  for (int i = 1; i <= kSamples; ++i)
    best = std::min(best, PointBoxDistance2(glm::mix(p0, p1, static_cast<float>(i) / kSamples), half));
  return best;
}

struct Random {
  std::mt19937 gen{1234};
  float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
  Vector3 Point(float r) { return {Range(-r, r), Range(-r, r), Range(-r, r)}; }
  // upright: turned about y only, as the farm's animals and their crowding boxes are.
  OrientedBox Box(bool upright = false) {
    OrientedBox b;
    b.center = Point(1.5f);
    glm::quat q(Range(-1, 1), upright ? 0.0f : Range(-1, 1), Range(-1, 1), upright ? 0.0f : Range(-1, 1));
    b.axes = glm::mat3_cast(glm::normalize(q));
    b.half = {Range(0.05f, 1.0f), Range(0.05f, 1.0f), Range(0.05f, 1.0f)};
    return b;
  }
};

TEST(ShapeOverlap, SegmentBoxDistanceMatchesDenseSampling) {
  Random rnd;
  for (int i = 0; i < 150; ++i) {
    const Vector3 half{rnd.Range(0.1f, 1.0f), rnd.Range(0.1f, 1.0f), rnd.Range(0.1f, 1.0f)};
    const Vector3 p0 = rnd.Point(3.0f), p1 = rnd.Point(3.0f);
    const float exact = engine::SegmentBoxDistance2(p0, p1, half);
    const float sampled = SampledSegmentBoxDistance2(p0, p1, half);
    // Sampling can only overshoot the true minimum, and by little.
    EXPECT_LE(exact, sampled + 1e-5f) << i;
    EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 3e-3f) << i;
  }
  EXPECT_EQ(engine::SegmentBoxDistance2({-5, 0, 0}, {5, 0, 0}, Vector3(0.5f)), 0.0f);  // straight through
  EXPECT_NEAR(engine::SegmentBoxDistance2({1, 1, -3}, {1, 1, 3}, Vector3(0.5f)), 0.5f, 1e-6f);  // past an edge
  EXPECT_NEAR(engine::SegmentBoxDistance2({2, 0, 0}, {2, 0, 0}, Vector3(0.5f)), 2.25f, 1e-6f);  // a point
}

// Two convex solids meet exactly when an edge of one meets the other solid.
bool EdgesMeet(const OrientedBox& a, const OrientedBox& b) {
  auto edgesOfInto = [](const OrientedBox& from, const OrientedBox& into) {
    auto local = [&](const Vector3& p) {
      const Vector3 d = p - into.center;
      return Vector3(glm::dot(d, into.axes[0]), glm::dot(d, into.axes[1]), glm::dot(d, into.axes[2]));
    };
    for (int axis = 0; axis < 3; ++axis)
      for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
          Vector3 offset = Vector3(0.0f);
          const int u = (axis + 1) % 3, v = (axis + 2) % 3;
          offset += from.axes[u] * (from.half[u] * static_cast<float>(s1));
          offset += from.axes[v] * (from.half[v] * static_cast<float>(s2));
          const Vector3 along = from.axes[axis] * from.half[axis];
          const Vector3 p0 = local(from.center + offset - along), p1 = local(from.center + offset + along);
          if (engine::SegmentBoxDistance2(p0, p1, into.half) == 0.0f) return true;
        }
    return false;
  };
  return edgesOfInto(a, b) || edgesOfInto(b, a);
}

TEST(ShapeOverlap, OrientedBoxesAgreeWithEdgeCrossingsAwayFromTheBoundary) {
  Random rnd;
  int touching = 0, apart = 0;
  for (int i = 0; i < 3000; ++i) {
    const bool upright = i % 3 == 0;
    OrientedBox a = rnd.Box(upright), b = rnd.Box(upright);
    OrientedBox smallA = a, smallB = b, bigA = a, bigB = b;
    smallA.half *= 0.98f;
    smallB.half *= 0.98f;
    bigA.half *= 1.02f;
    bigB.half *= 1.02f;
    const bool touches = ShapesTouch(a, b, 0.0f);
    EXPECT_EQ(touches, ShapesTouch(b, a, 0.0f)) << i;
    if (EdgesMeet(smallA, smallB)) {
      EXPECT_TRUE(touches) << i;
      ++touching;
    } else if (!EdgesMeet(bigA, bigB)) {
      EXPECT_FALSE(touches) << i;
      ++apart;
    }
  }
  // Both answers were put to the test many times, many of them by edge-on-edge placements.
  EXPECT_GT(touching, 300);
  EXPECT_GT(apart, 300);
}

TEST(ShapeOverlap, EdgeOnEdgeNearMissAndDeepInsideProbes) {
  const glm::mat3 straight(1.0f);
  // Two cubes turned so their long edges face each other across a gap only a cross axis sees.
  OrientedBox a{{0, 0, 0}, glm::mat3_cast(engine::math::AngleAxis(45.0f, {0, 0, 1})), Vector3(0.5f)};
  OrientedBox b{{0, 0, 0}, glm::mat3_cast(engine::math::AngleAxis(45.0f, {1, 0, 0})), Vector3(0.5f)};
  const float reach = 0.5f * std::sqrt(2.0f);  // centre to edge of each turned cube
  struct Case {
    Vector3 offset;
    float slack;
    bool touches;
  };
  const Case cases[] = {
      {{0, 2 * reach + 0.01f, 0}, 0.0f, false},  // face axes overlap, an edge-cross axis does not
      {{0, 2 * reach - 0.01f, 0}, 0.0f, true},
      {{0, 2 * reach + 0.01f, 0}, 0.02f, true},  // the slack closes the gap
  };
  for (const Case& c : cases) {
    b.center = c.offset;
    EXPECT_EQ(ShapesTouch(a, b, c.slack), c.touches) << c.offset.y;
  }

  const OrientedBox body{{0, 0.4f, 0}, straight, {0.4f, 0.4f, 0.45f}};
  const OrientedBox inside{{0, 0.4f, 0}, straight, {0.1f, 0.1f, 0.1f}};
  EXPECT_TRUE(ShapesTouch(body, inside, 0.0f));
  EXPECT_TRUE(ShapesTouch(body, SphereShape{{0, 0.4f, 0}, 0.05f}, 0.0f));
  EXPECT_TRUE(ShapesTouch(body, CapsuleShape{{0, 0.3f, 0}, {0, 0.5f, 0}, 0.05f}, 0.0f));
  // Corners are sharp: a sphere just off a corner along the diagonal does not touch.
  EXPECT_FALSE(ShapesTouch(body, SphereShape{{0.45f, 0.85f, 0.5f}, 0.05f}, 0.0f));
  EXPECT_TRUE(ShapesTouch(body, SphereShape{{0.42f, 0.82f, 0.47f}, 0.05f}, 0.0f));
}

TEST(ShapeOverlap, RoundShapesMeasureFromTheirCoreSegment) {
  const CapsuleShape capsule{{0, -1, 0}, {0, 1, 0}, 0.25f};
  struct Case {
    SphereShape sphere;
    bool touches;
  };
  const Case cases[] = {
      {{{0.7f, 0.5f, 0}, 0.4f}, false},  // beside the shaft: 0.7 > 0.25 + 0.4
      {{{0.6f, 0.5f, 0}, 0.4f}, true},
      {{{0, 1.6f, 0}, 0.3f}, false},  // above the cap
      {{{0, 1.5f, 0}, 0.3f}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapesTouch(c.sphere, capsule, 0.0f), c.touches) << c.sphere.center.x;
  const CapsuleShape point{{2, 0, 0}, {2, 0, 0}, 0.5f};  // no length: a sphere
  EXPECT_TRUE(ShapesTouch(SphereShape{{2.9f, 0, 0}, 0.5f}, point, 0.0f));
  EXPECT_FALSE(ShapesTouch(SphereShape{{3.1f, 0, 0}, 0.5f}, point, 0.0f));
  EXPECT_FALSE(ShapesTouch(SphereShape{{3.1f, 0, 0}, 0.5f}, SphereShape{{2, 0, 0}, 0.5f}, 0.05f));
  EXPECT_TRUE(ShapesTouch(SphereShape{{3.1f, 0, 0}, 0.5f}, SphereShape{{2, 0, 0}, 0.5f}, 0.15f));

  // A capsule lying across a box's top edge, just clear of it and just touching.
  const OrientedBox box{{0, 0, 0}, glm::mat3(1.0f), Vector3(0.5f)};
  const float corner = 0.5f + 0.3f / std::sqrt(2.0f);
  EXPECT_FALSE(ShapesTouch(box, CapsuleShape{{corner + 0.01f, corner + 0.01f, -2}, {corner + 0.01f, corner + 0.01f, 2}, 0.3f}, 0.0f));
  EXPECT_TRUE(ShapesTouch(box, CapsuleShape{{corner - 0.01f, corner - 0.01f, -2}, {corner - 0.01f, corner - 0.01f, 2}, 0.3f}, 0.0f));
}

}  // namespace
