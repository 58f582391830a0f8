#include "engine/render/texture_upload.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine::render {
namespace {

// Where each texel of a level of `to` texels samples the level above (of `from` texels): between
// two texels, with the second one's weight. The samples sit at the same place in texture space as
// the texel centres, as a filtered blit puts them, so odd sizes do not shift the picture.
struct Tap {
  int first, second;
  float weight;
};
std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
    const int first = std::clamp(static_cast<int>(std::floor(at)), 0, from - 1);
    taps[static_cast<std::size_t>(i)] = {first, std::min(first + 1, from - 1),
                                         std::clamp(at - static_cast<float>(first), 0.0f, 1.0f)};
  }
  return taps;
}

// Means are rounded up from a quarter: the levels then come out as a GPU's own mipmap generation
// makes them (within one step), so distance-field text keeps the weight it had.
constexpr float kRoundUp = 0.75f;

// The next level of `layers` images: each texel filtered from the 2 x 2 texels around its spot
// (their plain mean where a size is even).
void Halve(const std::uint8_t* from, int w, int h, int layers, int channels, std::vector<std::uint8_t>& to) {
  const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
  to.resize(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * static_cast<std::size_t>(layers) *
            static_cast<std::size_t>(channels));
  const std::vector<Tap> xs = Taps(w, nw), ys = Taps(h, nh);
  const auto row = [&](int layer, int y) {
    return from + (static_cast<std::size_t>(layer) * static_cast<std::size_t>(h) + static_cast<std::size_t>(y)) *
                      static_cast<std::size_t>(w) * static_cast<std::size_t>(channels);
  };
  std::size_t out = 0;
  for (int layer = 0; layer < layers; ++layer) {
    for (const Tap& ty : ys) {
      const std::uint8_t* top = row(layer, ty.first);
      const std::uint8_t* bottom = row(layer, ty.second);
      for (const Tap& tx : xs) {
        const std::size_t a = static_cast<std::size_t>(tx.first) * static_cast<std::size_t>(channels);
        const std::size_t b = static_cast<std::size_t>(tx.second) * static_cast<std::size_t>(channels);
        for (int c = 0; c < channels; ++c) {
          const float upper = static_cast<float>(top[a + static_cast<std::size_t>(c)]) * (1.0f - tx.weight) +
                              static_cast<float>(top[b + static_cast<std::size_t>(c)]) * tx.weight;
          const float lower = static_cast<float>(bottom[a + static_cast<std::size_t>(c)]) * (1.0f - tx.weight) +
                              static_cast<float>(bottom[b + static_cast<std::size_t>(c)]) * tx.weight;
          const float mean = upper * (1.0f - ty.weight) + lower * ty.weight;
          to[out++] = static_cast<std::uint8_t>(std::min(255.0f, std::floor(mean + kRoundUp)));
        }
      }
    }
  }
}

GLuint Upload(GLenum target, GLint internal_format, GLenum format, int width, int height, int layers,
              const void* pixels) {
  const int channels = format == GL_RGBA ? 4 : 1;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(target, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  auto level = [&](int index, int w, int h, const void* data) {
    if (target == GL_TEXTURE_2D_ARRAY) {
      glTexImage3D(target, index, internal_format, w, h, layers, 0, format, GL_UNSIGNED_BYTE, data);
    } else {
      glTexImage2D(target, index, internal_format, w, h, 0, format, GL_UNSIGNED_BYTE, data);
    }
  };
  level(0, width, height, pixels);
  std::vector<std::uint8_t> above, below;
  const auto* from = static_cast<const std::uint8_t*>(pixels);
  int w = width, h = height;
  for (int index = 1; (w > 1 || h > 1) && from != nullptr; ++index) {
    Halve(from, w, h, layers, channels, below);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    level(index, w, h, below.data());
    above.swap(below);
    from = above.data();
  }
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(target, 0);
  return name;
}

}  // namespace

GLuint UploadTexture2D(GLint internal_format, GLenum format, int width, int height, const void* pixels) {
  return Upload(GL_TEXTURE_2D, internal_format, format, width, height, 1, pixels);
}

GLuint UploadTexture2DArray(GLint internal_format, GLenum format, int width, int height, int layers,
                            const void* pixels) {
  return Upload(GL_TEXTURE_2D_ARRAY, internal_format, format, width, height, layers, pixels);
}

}  // namespace engine::render
