#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = math::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

Vector3 Normalized(const Vector3& v) {
  float m = Magnitude(v);
  if (m > kNormalizeEpsilon) return v / m;
  return Vector3(0.0f);
}


Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float dist = Magnitude(d);
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}


Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(glm::radians(degrees), Normalized(axis));
}

Quaternion Euler(float x, float y, float z) {
  // Applied to a vector: z first, then x, then y.
  return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}

float Repeat360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vector3 EulerAngles(const Quaternion& qIn) {
  // Decompose R = Ry(y) * Rx(x) * Rz(z), in double: close to a 90 degree tilt the other two angles
  // come from the ratio of two small numbers.
  const glm::dquat q = glm::normalize(glm::dquat(qIn.w, qIn.x, qIn.y, qIn.z));
  const glm::dmat3 m = glm::mat3_cast(q);
  // glm is column-major: m[col][row]. Row 1 of column 2 is -sin x; its partners in that column give
  // cos x, so x comes from atan2, which keeps full precision next to +-90 where asin does not.
  const double sx = -m[2][1];
  const double cx = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
  const double x = std::atan2(sx, cx);
  double y, z;
  if (cx > 1e-9) {
    y = std::atan2(m[2][0], m[2][2]);  // m02, m22
    z = std::atan2(m[0][1], m[1][1]);  // m10, m11
  } else {
    // Exactly at +-90 only the sum (or difference) of y and z is defined: fold it all into y.
    z = 0.0;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Repeat360(static_cast<float>(glm::degrees(x))), Repeat360(static_cast<float>(glm::degrees(y))),
          Repeat360(static_cast<float>(glm::degrees(z)))};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
  Vector3 f = Normalized(forwardIn);
  if (f == Vector3(0.0f)) return Quaternion(1, 0, 0, 0);
  Vector3 r = Normalized(glm::cross(upIn, f));
  if (r == Vector3(0.0f)) {
    // Looking straight up or down: pick any right axis perpendicular to forward.
    r = Normalized(glm::cross(kForward, f));
    if (r == Vector3(0.0f)) r = kRight;
  }
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: local x, y, z in world space
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

Matrix4 Compose(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

}  // namespace math
}  // namespace engine
