/*
 * Turns the object's transform, the lens fields and the screen size into matrices, and uses those
 * to convert between screen and world points. The camera caches none of them: each call recomputes
 * from current values, so every conversion follows a resize or a move at once.
 */
#include "engine/core/camera.h"

#include <algorithm>


#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/math/camera_math.h"

namespace engine {
// A camera belongs to its scene's list while it is active: picking and drawing read that list.
void Camera::OnEnabled() { scene().cameras_.push_back(this); }
void Camera::OnDisabled() { std::erase(scene().cameras_, this); }

Camera* Camera::Main() {
  Scene* active = Scene::Active();
  return active ? active->mainCamera() : nullptr;
}

Matrix4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  return math::MakeViewMatrix(t.position(), t.rotation());
}

Vector4 Camera::PixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {viewport.x * w, viewport.y * h, viewport.z * w, viewport.w * h};
}

float Camera::Aspect() const {
  Vector4 r = PixelRect();
  // A viewport with no height would divide by zero here, so it counts as square.
  return r.w > 0 ? r.z / r.w : 1.0f;
}

Matrix4 Camera::ProjectionMatrix() const {
  return math::MakePerspective(fieldOfView, Aspect(), nearClip, farClip);
}

Ray Camera::ScreenPointToRay(const Vector2& screenPoint) const {
  return math::ScreenPointToRay(ViewMatrix(), ProjectionMatrix(), PixelRect(), screenPoint);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  Ray ray = ScreenPointToRay(Vector2(s.x, s.y));
  // Distance is measured along the camera's forward axis, not along the ray.
  Vector3 fwd = transform().forward();
  float along = glm::dot(ray.direction, fwd);
  Vector3 camPos = transform().position();
  float t0 = glm::dot(ray.origin - camPos, fwd);
  // A ray that gains no forward distance can never reach the asked depth, and the division below
  // needs a positive divisor.
  if (along <= 0.0f) return ray.origin;
  // With s.z = 10, a ray starting t0 = 1 ahead of the camera and along = 0.9, the step is 9 / 0.9
  // = 10 units.
  return ray.origin + ray.direction * ((s.z - t0) / along);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const float dist = glm::dot(world - transform().position(), transform().forward());
  const std::optional<Vector3> at = math::WorldToScreen(ProjectionMatrix() * ViewMatrix(), PixelRect(), world);
  if (!at) return {0, 0, dist};
  return {at->x, at->y, dist};
}

}  // namespace engine
