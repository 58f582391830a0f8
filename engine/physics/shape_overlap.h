#pragma once
// Exact touch tests between the shapes overlap queries use: oriented boxes, spheres and capsules,
// and where a ray enters each of them.
// The general penetration solver answers "do these touch?" by working out how deep they are, which
// is slow when a probe sits well inside a collider (the farm's crowding box inside an animal's own
// body). These closed-form tests only answer yes or no. Two shapes touch when their surfaces are at
// most `slack` apart; shapes that cross are touching however deep they go.
#include "engine/math/math.h"

namespace engine {

struct OrientedBox {
  Vector3 center{0.0f};
  glm::mat3 axes{1.0f};  // columns: the box's own x, y and z in world space, unit length
  Vector3 half{0.5f};
};

struct SphereShape {
  Vector3 center{0.0f};
  float radius = 0.5f;
};

// The points within `radius` of the segment from a to b.
struct CapsuleShape {
  Vector3 a{0.0f};
  Vector3 b{0.0f};
  float radius = 0.5f;
};

bool ShapesTouch(const OrientedBox& a, const OrientedBox& b, float slack);
bool ShapesTouch(const OrientedBox& box, const SphereShape& sphere, float slack);
bool ShapesTouch(const OrientedBox& box, const CapsuleShape& capsule, float slack);
bool ShapesTouch(const SphereShape& a, const SphereShape& b, float slack);
bool ShapesTouch(const SphereShape& sphere, const CapsuleShape& capsule, float slack);

// Where a ray from `origin` along the unit `dir` first enters the shape, no farther than `length`:
// true with the distance and the outward surface normal there. A ray that starts inside the shape,
// or whose shape lies behind it, misses.
bool RayEnters(const Vector3& origin, const Vector3& dir, float length, const OrientedBox& box, float& distance,
               Vector3& normal);
bool RayEnters(const Vector3& origin, const Vector3& dir, float length, const SphereShape& sphere, float& distance,
               Vector3& normal);
bool RayEnters(const Vector3& origin, const Vector3& dir, float length, const CapsuleShape& capsule,
               float& distance, Vector3& normal);

// Squared distance from a segment to an axis-aligned box centred on the origin (0 when they meet).
float SegmentBoxDistance2(const Vector3& p0, const Vector3& p1, const Vector3& half);

}  // namespace engine
