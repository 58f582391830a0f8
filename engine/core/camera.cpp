#include "engine/core/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"

namespace engine {
namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> list;
  return list;
}
}  // namespace

void Camera::OnEnabled() { Cameras().push_back(this); }
void Camera::OnDisabled() { std::erase(Cameras(), this); }

Camera* Camera::Main() {
  for (Camera* c : Cameras())
    if (c->isMain) return c;
  return nullptr;
}

void Camera::ActiveCameras(std::vector<Camera*>& out) {
  out.clear();
  out.insert(out.end(), Cameras().begin(), Cameras().end());
  // Insertion sort: stable like std::stable_sort but without its scratch buffer, so the renderer
  // can ask every frame without allocating (there are only a few cameras).
  for (std::size_t i = 1; i < out.size(); ++i) {
    Camera* c = out[i];
    std::size_t j = i;
    for (; j > 0 && c->depth < out[j - 1]->depth; --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

Matrix4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  Matrix4 world = math::Compose(t.position(), t.rotation(), Vector3(1.0f));
  // View space looks down -z; our cameras look down +z, so mirror z.
  return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(world);
}

Vector4 Camera::PixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {viewport.x * w, viewport.y * h, viewport.z * w, viewport.w * h};
}

float Camera::Aspect() const {
  Vector4 r = PixelRect();
  return r.w > 0 ? r.z / r.w : 1.0f;
}

Matrix4 Camera::ProjectionMatrix() const {
  // After the z mirror of the view, local +x (the camera's right) is screen right. The mirror also
  // flips triangle winding, which the renderer accounts for.
  return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

Ray Camera::ScreenPointToRay(const Vector2& sp) const {
  Vector4 r = PixelRect();
  float nx = ((sp.x - r.x) / r.z) * 2.0f - 1.0f;
  float ny = 1.0f - ((sp.y - r.y) / r.w) * 2.0f;
  Matrix4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  Vector4 a = inv * Vector4(nx, ny, -1.0f, 1.0f);
  Vector4 b = inv * Vector4(nx, ny, 1.0f, 1.0f);
  Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
  Ray ray;
  ray.origin = pa;  // on the near plane, where the pixel sees from
  ray.direction = math::Normalized(pb - pa);
  return ray;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  Ray ray = ScreenPointToRay(Vector2(s.x, s.y));
  // Distance is measured along the camera's forward axis, not along the ray.
  Vector3 fwd = transform().forward();
  float along = glm::dot(ray.direction, fwd);
  Vector3 camPos = transform().position();
  float t0 = glm::dot(ray.origin - camPos, fwd);
  if (along <= 0.0f) return ray.origin;
  return ray.origin + ray.direction * ((s.z - t0) / along);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector4 clip = ProjectionMatrix() * ViewMatrix() * Vector4(world, 1.0f);
  Vector4 r = PixelRect();
  float dist = glm::dot(world - transform().position(), transform().forward());
  if (clip.w == 0.0f) return {0, 0, dist};
  float nx = clip.x / clip.w, ny = clip.y / clip.w;
  return {r.x + (nx + 1.0f) * 0.5f * r.z, r.y + (1.0f - ny) * 0.5f * r.w, dist};
}

}  // namespace engine
