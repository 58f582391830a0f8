#include "engine/math/math.h"

#include <gtest/gtest.h>

namespace {

using engine::Quaternion;
using engine::Vector3;
namespace m = engine::math;

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerWorkedValues) {
  struct Case {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // a turn about x sends forward down
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // a turn about y sends forward right
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // a turn about z sends right up
      // z first, then x, then y: right -> up (z) -> forward (x) -> right (y)
      {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
      {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},    // up -> left (z) -> left (x) -> forward (y)
  };
  for (const auto& c : cases) ExpectNear(m::Euler(c.euler) * c.in, c.out);
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {{-30, -90, 10}, {330, 270, 10}},
      {{0, 0, 0}, {0, 0, 0}},
      {{20, 200, 300}, {20, 200, 300}},
      // Close to a 90 degree tilt every angle still comes back as it went in.
      {{89.5f, 0, 30}, {89.5f, 0, 30}},
      {{89.2f, 45, 10}, {89.2f, 45, 10}},
      {{89.95f, 200, 10}, {89.95f, 200, 10}},
      {{-89.5f, 120, 45}, {270.5f, 120, 45}},
      {{-89.9f, 10, 300}, {270.1f, 10, 300}},
  };
  for (const auto& c : cases) {
    const Vector3 e = m::EulerAngles(m::Euler(c.in));
    SCOPED_TRACE(testing::Message() << "euler " << c.in.x << ", " << c.in.y << ", " << c.in.z);
    ExpectNear(e, c.out, 0.01f);
  }
}

TEST(Math, EulerAnglesAtAFullTiltGiveTheSameRotation) {
  // At exactly +-90 only y - z (or y + z) is defined; the triple read back must still turn the same.
  for (const Vector3 in : {Vector3(90, 0, 30), Vector3(90, 40, 0), Vector3(-90, 10, 70)}) {
    const Quaternion q = m::Euler(in);
    const Vector3 e = m::EulerAngles(q);
    EXPECT_NEAR(e.x, in.x > 0 ? 90.0f : 270.0f, 1e-3f);
    EXPECT_LT(m::Angle(m::Euler(e), q), 0.01f) << in.x << ", " << in.y << ", " << in.z;
  }
}

TEST(Math, NlerpClampsAndTakesTheShorterWay) {
  Quaternion a = m::Euler(0, 10, 0), b = m::Euler(0, 350, 0);
  Vector3 mid = m::EulerAngles(m::Nlerp(a, b, 0.5f));
  EXPECT_NEAR(mid.y, 0.0f, 1e-3) << "through 0, not through 180";
  ExpectNear(m::EulerAngles(m::Nlerp(a, b, 2.0f)), m::EulerAngles(b), 1e-3f);
  ExpectNear(m::EulerAngles(m::Nlerp(a, b, -1.0f)), m::EulerAngles(a), 1e-3f);
  // -q is the same rotation as q: the blend must not go the long way round.
  Quaternion negB = -b;
  EXPECT_NEAR(m::EulerAngles(m::Nlerp(a, negB, 0.5f)).y, 0.0f, 1e-3);
}

TEST(Math, LookRotationPointsForwardWithWorldUp) {
  Quaternion q = m::LookRotation({1, 0, 0});
  ExpectNear(q * Vector3(0, 0, 1), {1, 0, 0});
  ExpectNear(q * Vector3(0, 1, 0), {0, 1, 0});
  Quaternion id = m::LookRotation({0, 0, 0});
  EXPECT_FLOAT_EQ(id.w, 1.0f);
  ExpectNear(m::LookRotation({0, -1, 0}) * Vector3(0, 0, 1), {0, -1, 0});  // straight down still works
}

TEST(Math, NormalizeToZeroAtOrBelowTheThreshold) {
  ExpectNear(m::Normalized({0.00001f, 0, 0}), {0, 0, 0}, 0);
  ExpectNear(m::Normalized({0.00002f, 0, 0}), {1, 0, 0});
  ExpectNear(m::Normalized({3, 0, 4}), {0.6f, 0, 0.8f});
}

}  // namespace
