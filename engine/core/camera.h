#pragma once
// Cameras: what the renderer draws and how screen points become world rays.
//
// A camera looks along its object's +z with +y up. Its viewport is a rectangle of the screen in
// 0..1 units with the origin at the top-left. Only active cameras draw; cameras draw in ascending
// depth, later ones over earlier ones.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.0f;
  float depth = 0.0f;
  Vector4 viewport{0, 0, 1, 1};      // x, y, width, height in screen fractions, top-left origin
  std::optional<Color> clearColor = Color(0.55f, 0.8f, 0.95f, 1.0f);  // none: keep what is drawn below
  bool isMain = false;
  std::uint32_t cullingMask = ~0u;   // layers this camera draws

  // The active scene's main camera (Scene::mainCamera), or null. Code with an object at hand asks
  // its own scene instead.
  static Camera* Main();

  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix() const;
  float Aspect() const;
  // Pixel rectangle of the viewport on the current screen.
  Vector4 PixelRect() const;

  Ray ScreenPointToRay(const Vector2& screenPoint) const;
  // Screen point plus a distance in front of the camera -> world point.
  Vector3 ScreenToWorldPoint(const Vector3& screenPointAndDistance) const;
  // World point -> screen point (x, y) and distance along the view direction (z); x and y are 0 for
  // a point at or behind the camera.
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace engine
