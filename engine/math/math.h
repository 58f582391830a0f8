#pragma once
// Math types and the conventions the whole game relies on.
//
// Positions and directions are glm vectors; +y is up and an object's "forward" is its local +z.
// Euler angles are degrees and are applied z first, then x, then y; angles read back lie in [0, 360).
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  glm::vec4 ToVec4() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color FromHex(unsigned rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, a};
  }
  static Color Lerp(const Color& a, const Color& b, float t);
};

namespace math {

inline constexpr float kNormalizeEpsilon = 0.00001f;
inline constexpr Vector3 kForward{0, 0, 1};
inline constexpr Vector3 kUp{0, 1, 0};
inline constexpr Vector3 kRight{1, 0, 0};

// The small ones are inline: the eyes and the walks call them for every animal every frame.
inline float Magnitude(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Unit vector, or zero when the length is not above 0.00001.
Vector3 Normalized(const Vector3& v);
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }  // t clamped
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }  // t clamped
float MoveTowards(float current, float target, float maxDelta);

// Rotation from Euler degrees: about z, then x, then y.
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
// Euler degrees of a rotation, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
// Normalised linear blend along the shorter way; t clamped to [0, 1].
inline Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Clamp01(t);
  Quaternion bb = b;
  if (glm::dot(a, b) < 0.0f) bb = -b;
  Quaternion r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
  float len = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
  if (len <= 0.0f) return Quaternion(1, 0, 0, 0);
  return Quaternion(r.w / len, r.x / len, r.y / len, r.z / len);
}
// Forward along `forward`, world up as up; identity for a zero vector.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
// Angle in [0, 360) folded to the representative of `degrees`.
float Repeat360(float degrees);

Matrix4 Compose(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

}  // namespace math
}  // namespace engine

namespace engine {
struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0, 0, 1};  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
}  // namespace engine
