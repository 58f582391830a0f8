#include "engine/physics/shape_overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Added to the cosines between box axes: with two nearly parallel edges their cross product is
// close to zero and float noise alone could otherwise report a separating axis that is not there.
constexpr float kParallelSlack = 1e-6f;

Vector3 ToLocal(const OrientedBox& box, const Vector3& p) {
  const Vector3 d = p - box.center;
  return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

float Square(float v) { return v * v; }

float PointBoxDistance2(const Vector3& p, const Vector3& half) {
  const Vector3 q = glm::clamp(p, -half, half);
  const Vector3 d = p - q;
  return glm::dot(d, d);
}

}  // namespace

bool ShapesTouch(const OrientedBox& a, const OrientedBox& b, float slack) {
  // Spheres around and inside both boxes settle most pairs before any axis is tried: centres
  // farther apart than the outer radii never touch, centres closer than the inner radii always do.
  const Vector3 between = b.center - a.center;
  const float apart2 = glm::dot(between, between);
  const float outer = glm::length(a.half) + glm::length(b.half) + slack;
  if (apart2 > outer * outer) return false;
  const float inner = std::min({a.half.x, a.half.y, a.half.z}) + std::min({b.half.x, b.half.y, b.half.z});
  if (apart2 <= inner * inner) return true;
  // Separating axes: the 3 face normals of each box and the 9 cross products of their edges.
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::abs(r[i][j]) + kParallelSlack;
    }
  const Vector3 t = ToLocal(a, b.center);
  const Vector3& ha = a.half;
  const Vector3& hb = b.half;
  for (int i = 0; i < 3; ++i) {
    const float rb = hb.x * absR[i][0] + hb.y * absR[i][1] + hb.z * absR[i][2];
    if (std::abs(t[i]) > ha[i] + rb + slack) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ha.x * absR[0][j] + ha.y * absR[1][j] + ha.z * absR[2][j];
    const float d = t.x * r[0][j] + t.y * r[1][j] + t.z * r[2][j];
    if (std::abs(d) > ra + hb[j] + slack) return false;
  }
  // Boxes that share an axis (upright boxes turned about y, as every animal is) have no edge pair
  // whose cross product is not already one of the face normals above.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (absR[i][j] >= 1.0f) return true;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      const float d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      // The axis is not unit length: the slack is measured along it too.
      const float length = std::sqrt(std::max(0.0f, 1.0f - r[i][j] * r[i][j]));
      if (std::abs(d) > ra + rb + slack * length) return false;
    }
  }
  return true;
}

bool ShapesTouch(const OrientedBox& box, const SphereShape& sphere, float slack) {
  return PointBoxDistance2(ToLocal(box, sphere.center), box.half) <= Square(sphere.radius + slack);
}

bool ShapesTouch(const OrientedBox& box, const CapsuleShape& capsule, float slack) {
  return SegmentBoxDistance2(ToLocal(box, capsule.a), ToLocal(box, capsule.b), box.half) <=
         Square(capsule.radius + slack);
}

bool ShapesTouch(const SphereShape& a, const SphereShape& b, float slack) {
  const Vector3 d = a.center - b.center;
  return glm::dot(d, d) <= Square(a.radius + b.radius + slack);
}

bool ShapesTouch(const SphereShape& sphere, const CapsuleShape& capsule, float slack) {
  const Vector3 d = capsule.b - capsule.a;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(sphere.center - capsule.a, d) / len2, 0.0f, 1.0f) : 0.0f;
  const Vector3 gap = sphere.center - (capsule.a + t * d);
  return glm::dot(gap, gap) <= Square(sphere.radius + capsule.radius + slack);
}

float SegmentBoxDistance2(const Vector3& p0, const Vector3& p1, const Vector3& half) {
  // Along the segment the squared distance is a sum, per axis, of zero inside the slab and a
  // square outside it: one quadratic between the points where the segment crosses a face plane.
  // The least of each piece's minimum is the answer.
  const Vector3 d = p1 - p0;
  float cuts[8];
  int n = 0;
  cuts[n++] = 0.0f;
  cuts[n++] = 1.0f;
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0.0f) continue;
    for (float face : {-half[k], half[k]}) {
      const float s = (face - p0[k]) / d[k];
      if (s > 0.0f && s < 1.0f) cuts[n++] = s;
    }
  }
  std::sort(cuts, cuts + n);
  float best = std::min(PointBoxDistance2(p0, half), PointBoxDistance2(p1, half));
  for (int i = 0; i + 1 < n && best > 0.0f; ++i) {
    const float lo = cuts[i], hi = cuts[i + 1];
    if (hi <= lo) continue;
    const float mid = 0.5f * (lo + hi);
    float qa = 0.0f, qb = 0.0f;  // f(t) = qa t^2 + qb t + const on this piece
    for (int k = 0; k < 3; ++k) {
      const float v = p0[k] + mid * d[k];
      float offset;
      if (v > half[k]) {
        offset = p0[k] - half[k];
      } else if (v < -half[k]) {
        offset = p0[k] + half[k];
      } else {
        continue;
      }
      qa += d[k] * d[k];
      qb += 2.0f * offset * d[k];
    }
    const float s = qa > 0.0f ? std::clamp(-qb / (2.0f * qa), lo, hi) : mid;
    best = std::min(best, PointBoxDistance2(p0 + s * d, half));
  }
  return best;
}

}  // namespace engine

namespace engine {
namespace {

// The ray's first entry into the sphere (centre c, radius r) at or after 0; false when it misses
// or starts inside.
bool RayEntersBall(const Vector3& origin, const Vector3& dir, const Vector3& c, float r, float& t) {
  const Vector3 oc = origin - c;
  const float b = glm::dot(oc, dir);
  const float cc = glm::dot(oc, oc) - r * r;
  if (cc <= 0.0f) return false;  // inside, or on the surface and no way in
  if (b > 0.0f) return false;    // outside and heading away
  const float disc = b * b - cc;
  if (disc < 0.0f) return false;
  t = std::max(-b - std::sqrt(disc), 0.0f);
  return true;
}

}  // namespace

bool RayEnters(const Vector3& origin, const Vector3& dir, float length, const OrientedBox& box, float& distance,
               Vector3& normal) {
  // Slabs in the box's own frame: the ray is inside the box between the last entry and the first exit.
  const Vector3 o = ToLocal(box, origin);
  const Vector3 d{glm::dot(dir, box.axes[0]), glm::dot(dir, box.axes[1]), glm::dot(dir, box.axes[2])};
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int face = -1;
  float side = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(o[i]) > box.half[i]) return false;  // parallel to this slab and outside it
      continue;
    }
    float near = (-box.half[i] - o[i]) / d[i];
    float far = (box.half[i] - o[i]) / d[i];
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      face = i;
      side = d[i] > 0.0f ? -1.0f : 1.0f;
    }
    exit = std::min(exit, far);
    if (enter > exit) return false;
  }
  if (face < 0 || enter < 0.0f || enter > length) return false;  // inside, behind or too far
  distance = enter;
  normal = box.axes[face] * side;
  return true;
}

bool RayEnters(const Vector3& origin, const Vector3& dir, float length, const SphereShape& sphere, float& distance,
               Vector3& normal) {
  float t;
  if (!RayEntersBall(origin, dir, sphere.center, sphere.radius, t) || t > length) return false;
  distance = t;
  normal = glm::normalize(origin + dir * t - sphere.center);
  return true;
}

bool RayEnters(const Vector3& origin, const Vector3& dir, float length, const CapsuleShape& capsule,
               float& distance, Vector3& normal) {
  const float r = capsule.radius;
  const Vector3 axis = capsule.b - capsule.a;
  const float axis2 = glm::dot(axis, axis);
  auto closestOnAxis = [&](const Vector3& p) {
    if (axis2 <= 0.0f) return capsule.a;
    return capsule.a + axis * std::clamp(glm::dot(p - capsule.a, axis) / axis2, 0.0f, 1.0f);
  };
  {
    const Vector3 q = closestOnAxis(origin);
    if (glm::dot(origin - q, origin - q) <= r * r) return false;  // starts inside
  }
  // The capsule is its two end balls and the cylinder between them: the ray enters it where it
  // first enters any of the three (a way in through a cylinder end is inside a ball already).
  float best = std::numeric_limits<float>::infinity();
  float t;
  if (RayEntersBall(origin, dir, capsule.a, r, t)) best = std::min(best, t);
  if (RayEntersBall(origin, dir, capsule.b, r, t)) best = std::min(best, t);
  if (axis2 > 0.0f) {
    // The side of the infinite cylinder, kept where it lies between the two ends.
    const Vector3 oa = origin - capsule.a;
    const float along = glm::dot(dir, axis);
    const float a = axis2 - along * along;
    const float oaAxis = glm::dot(oa, axis);
    const float b = axis2 * glm::dot(oa, dir) - oaAxis * along;
    const float c = axis2 * glm::dot(oa, oa) - oaAxis * oaAxis - r * r * axis2;
    const float disc = b * b - a * c;
    if (a > 1e-12f && disc >= 0.0f) {
      t = (-b - std::sqrt(disc)) / a;
      const float y = oaAxis + t * along;
      if (t >= 0.0f && y > 0.0f && y < axis2) best = std::min(best, t);
    }
  }
  if (!(best <= length)) return false;
  distance = best;
  const Vector3 p = origin + dir * best;
  const Vector3 out = p - closestOnAxis(p);
  const float n2 = glm::dot(out, out);
  normal = n2 > 0.0f ? out / std::sqrt(n2) : -dir;
  return true;
}

}  // namespace engine
