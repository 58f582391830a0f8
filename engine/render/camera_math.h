#pragma once

// Camera matrices shared by the renderer and the scene side (screen rays for picking), so both
// agree on what a pixel means. Headless; no GL.
//
// A camera looks along its local +z ("forward") with local +y up and local +x towards the right of
// the picture, the same axes every object of the game has. In right-handed math that takes a mirror:
// the view matrix is the inverse of the camera's world matrix followed by a flip of z (so view space
// is GL's usual one, looking down -z). With an identity rotation the camera looks down world +z and
// world +x is on the right of the screen. The renderer reads the mirror off the view matrix and picks
// front faces to match, so meshes keep their outward counter-clockwise winding.
// Projection is OpenGL's clip space (depth -1..1).

#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::render {

inline glm::mat4 MakeViewMatrix(glm::vec3 position, glm::quat rotation) {
  // inverse(translate * rotate) = conjugate rotation after the opposite translation.
  const glm::mat4 inverse_world =
      glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(glm::mat4(1.0f), -position);
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * inverse_world;
}

inline glm::mat4 MakePerspective(float fov_y_degrees, float aspect, float near_plane,
                                 float far_plane) {
  return glm::perspective(glm::radians(fov_y_degrees), aspect, near_plane, far_plane);
}

// A viewport is x, y, w, h in pixels from the top-left of the frame.
struct ScreenRay {
  glm::vec3 origin{0.0f};     // on the near plane
  glm::vec3 direction{0.0f};  // unit length, away from the camera
};

// The ray through `screen_point` (pixels from the frame's top-left).
inline ScreenRay ScreenPointToRay(const glm::mat4& view, const glm::mat4& projection,
                                  const glm::ivec4& viewport, glm::vec2 screen_point) {
  const float w = viewport.z > 0 ? static_cast<float>(viewport.z) : 1.0f;
  const float h = viewport.w > 0 ? static_cast<float>(viewport.w) : 1.0f;
  const float ndc_x = (screen_point.x - static_cast<float>(viewport.x)) / w * 2.0f - 1.0f;
  const float ndc_y = 1.0f - (screen_point.y - static_cast<float>(viewport.y)) / h * 2.0f;
  const glm::mat4 inverse = glm::inverse(projection * view);
  glm::vec4 near_point = inverse * glm::vec4(ndc_x, ndc_y, -1.0f, 1.0f);
  glm::vec4 far_point = inverse * glm::vec4(ndc_x, ndc_y, 1.0f, 1.0f);
  near_point /= near_point.w;
  far_point /= far_point.w;
  ScreenRay ray;
  ray.origin = glm::vec3(near_point);
  ray.direction = glm::normalize(glm::vec3(far_point - near_point));
  return ray;
}

// Where `world` lands: x, y in pixels from the frame's top-left, z the depth in 0..1 (near..far).
// Empty when the point is at or behind the camera.
inline std::optional<glm::vec3> WorldToScreen(const glm::mat4& view_projection,
                                              const glm::ivec4& viewport, glm::vec3 world) {
  const glm::vec4 clip = view_projection * glm::vec4(world, 1.0f);
  if (!(clip.w > 1e-6f)) {
    return std::nullopt;
  }
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return glm::vec3(static_cast<float>(viewport.x) + (ndc.x + 1.0f) * 0.5f * static_cast<float>(viewport.z),
                   static_cast<float>(viewport.y) + (1.0f - ndc.y) * 0.5f * static_cast<float>(viewport.w),
                   ndc.z * 0.5f + 0.5f);
}

}  // namespace engine::render
