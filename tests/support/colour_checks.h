#pragma once
// Pictures and colour comparisons for render checks: "the same colour, whatever the shading".
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace testing_support {

// An RGBA8 picture read back from the renderer, top row first.
struct Pixels {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;

  glm::vec3 At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
  }
  glm::vec3 At(glm::vec2 p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

// Hue in degrees, [0, 360).
inline float Hue(glm::vec3 c) {
  const float hi = std::max({c.r, c.g, c.b});
  const float lo = std::min({c.r, c.g, c.b});
  const float d = hi - lo;
  if (d < 1e-5f) return 0.0f;
  float h = 0.0f;
  if (hi == c.r) {
    h = std::fmod((c.g - c.b) / d, 6.0f);
  } else if (hi == c.g) {
    h = (c.b - c.r) / d + 2.0f;
  } else {
    h = (c.r - c.g) / d + 4.0f;
  }
  h *= 60.0f;
  return h < 0.0f ? h + 360.0f : h;
}

// Distance between two hues around the colour wheel, in degrees.
inline float HueDistance(glm::vec3 a, glm::vec3 b) {
  const float d = std::abs(Hue(a) - Hue(b));
  return std::min(d, 360.0f - d);
}

inline float Chroma(glm::vec3 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

}  // namespace testing_support
