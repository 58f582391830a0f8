#include "engine/frame/sprite_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/glm.hpp>

namespace engine::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Signed distances below are in units of the half-size of the square: the sprite spans -1..1 with
// +y up, negative inside.

float CircleDistance(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

// A square turned 45 degrees with its lower corner as the heart's point, and two circles on its
// upper edges as the lobes.
float HeartDistance(glm::vec2 p) {
  p.x = std::abs(p.x);
  const glm::vec2 centre{0.0f, -0.12f};
  const float half = 0.5f;
  const glm::vec2 q = p - centre;
  // Rotate by 45 degrees so the square's sides line up with the axes.
  const float s = std::numbers::sqrt2_v<float> * 0.5f;
  const glm::vec2 r{q.x * s + q.y * s, -q.x * s + q.y * s};
  const glm::vec2 d = glm::abs(r) - glm::vec2(half);
  const float square = glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
  // The lobes sit on the middle of the two upper sides.
  const glm::vec2 lobe = centre + glm::vec2(half * s, half * s);
  return std::min(square, CircleDistance(p, lobe, half));
}

// A five-pointed star, a point up. Distance approximated along the ray from the centre, which is
// enough for a one-pixel antialiased edge.
float StarDistance(glm::vec2 p) {
  const float outer = 0.95f;
  const float inner = 0.42f;
  const float sector = 2.0f * kPi / 5.0f;
  float angle = std::atan2(p.x, p.y);  // 0 at the top point
  angle = std::fmod(std::abs(angle), sector);
  const float t = std::abs(angle / (sector * 0.5f) - 1.0f);  // 1 at a point, 0 between points
  // Straight edges between the point and the notch, in polar form.
  const float theta = (1.0f - t) * sector * 0.5f;
  const glm::vec2 tip{0.0f, outer};
  const glm::vec2 notch{inner * std::sin(sector * 0.5f), inner * std::cos(sector * 0.5f)};
  const glm::vec2 edge = notch - tip;
  const glm::vec2 dir{std::sin(theta), std::cos(theta)};
  // Intersect the ray along `dir` with the edge line tip + s * edge.
  const float denom = dir.x * edge.y - dir.y * edge.x;
  const float boundary = std::abs(denom) > 1e-6f ? (tip.x * edge.y - tip.y * edge.x) / denom : outer;
  return glm::length(p) - boundary;
}

float Smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float Coverage(SpriteShape shape, glm::vec2 p, float pixel) {
  switch (shape) {
    case SpriteShape::Heart:
      return 1.0f - Smooth(-pixel, pixel, HeartDistance(p));
    case SpriteShape::Star:
      return 1.0f - Smooth(-pixel, pixel, StarDistance(p));
    case SpriteShape::Circle: {
      // A soft glow: opaque core fading to nothing at the rim.
      const float r = glm::length(p) / 0.95f;
      const float fade = std::clamp(1.0f - r * r, 0.0f, 1.0f);
      return fade * fade;
    }
    case SpriteShape::Puff: {
      // A small cloud of overlapping soft balls.
      struct Ball {
        glm::vec2 centre;
        float radius;
      };
      const Ball balls[] = {{{-0.38f, -0.12f}, 0.45f}, {{0.36f, -0.16f}, 0.48f},
                            {{0.02f, 0.22f}, 0.56f}, {{0.0f, -0.30f}, 0.50f}};
      float best = 0.0f;
      for (const Ball& b : balls) {
        const float d = CircleDistance(p, b.centre, b.radius);
        best = std::max(best, 1.0f - Smooth(-0.25f, 0.08f, d));
      }
      return best;
    }
  }
  return 0.0f;
}

}  // namespace

std::vector<std::uint8_t> BuildSpriteAlpha(SpriteShape shape, int size) {
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const float pixel = 2.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const glm::vec2 p{(static_cast<float>(x) + 0.5f) * pixel - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) * pixel};
      const float c = std::clamp(Coverage(shape, p, pixel), 0.0f, 1.0f);
      alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(std::lround(c * 255.0f));
    }
  }
  return alpha;
}

}  // namespace engine::render
