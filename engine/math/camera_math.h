#pragma once

// Camera matrices, screen rays and projection: the one set of camera maths, used by the scene's
// cameras (picking, world-to-screen) and by the renderer (world texts), so both agree on what a
// pixel means. Headless; no GL.
//
// A camera looks along its local +z ("forward") with local +y up and local +x towards the right of
// the picture, the same axes every object of the game has. In right-handed math that takes a mirror:
// the view matrix is the inverse of the camera's world matrix followed by a flip of z (so view space
// is GL's usual one, looking down -z). With an identity rotation the camera looks down world +z and
// world +x is on the right of the screen. The renderer reads the mirror off the view matrix and picks
// front faces to match, so meshes keep their outward counter-clockwise winding.
// Projection is OpenGL's clip space (depth -1..1). A viewport is x, y, w, h in pixels from the
// top-left of the frame.

#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/math.h"

namespace engine::math {

inline glm::mat4 MakeViewMatrix(glm::vec3 position, glm::quat rotation) {
  // inverse(translate * rotate) = conjugate rotation after the opposite translation.
  const glm::mat4 inverse_world =
      glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(glm::mat4(1.0f), -position);
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * inverse_world;
}

inline glm::mat4 MakePerspective(float fov_y_degrees, float aspect, float near_plane, float far_plane) {
  return glm::perspective(glm::radians(fov_y_degrees), aspect, near_plane, far_plane);
}

// The ray through `screen_point` (pixels from the frame's top-left): from the near plane, unit
// direction away from the camera. Unprojected in double precision, so a point projected with
// WorldToScreen lies on its ray to well within 1e-4 of a world unit.
inline Ray ScreenPointToRay(const glm::mat4& view, const glm::mat4& projection, const glm::vec4& viewport,
                            glm::vec2 screen_point) {
  const double w = viewport.z > 0 ? viewport.z : 1.0;
  const double h = viewport.w > 0 ? viewport.w : 1.0;
  const double ndc_x = (screen_point.x - static_cast<double>(viewport.x)) / w * 2.0 - 1.0;
  const double ndc_y = 1.0 - (screen_point.y - static_cast<double>(viewport.y)) / h * 2.0;
  const glm::dmat4 inverse = glm::inverse(glm::dmat4(projection) * glm::dmat4(view));
  glm::dvec4 near_point = inverse * glm::dvec4(ndc_x, ndc_y, -1.0, 1.0);
  glm::dvec4 far_point = inverse * glm::dvec4(ndc_x, ndc_y, 1.0, 1.0);
  near_point /= near_point.w;
  far_point /= far_point.w;
  Ray ray;
  ray.origin = glm::vec3(near_point);
  ray.direction = glm::vec3(glm::normalize(glm::dvec3(far_point - near_point)));
  return ray;
}

// Where `world` lands: x, y in pixels from the frame's top-left, z the depth in 0..1 (near..far).
// Empty when the point is at or behind the camera.
inline std::optional<glm::vec3> WorldToScreen(const glm::mat4& view_projection, const glm::vec4& viewport,
                                              glm::vec3 world) {
  const glm::vec4 clip = view_projection * glm::vec4(world, 1.0f);
  if (!(clip.w > 1e-6f)) {
    return std::nullopt;
  }
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return glm::vec3(viewport.x + (ndc.x + 1.0f) * 0.5f * viewport.z, viewport.y + (1.0f - ndc.y) * 0.5f * viewport.w,
                   ndc.z * 0.5f + 0.5f);
}

}  // namespace engine::math
