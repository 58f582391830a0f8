#pragma once

// An offscreen framebuffer to draw a frame or an icon into: colour plus depth and stencil,
// multisampled if asked, with a single-sampled copy that is read back or shown.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl.h"

namespace engine::render {

class RenderTarget {
 public:
  // Null with a "render: ..." log line if the driver will not build the framebuffer.
  static std::unique_ptr<RenderTarget> Create(glm::ivec2 size, int samples);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  void BindForDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_); }
  // The single-sampled copy, for drawing after Resolve what brings its own antialiasing (the UI):
  // colour only, no depth or stencil.
  void BindResolvedForDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_); }
  // Brings the multisampled drawing into the single-sampled copy (nothing to do without MSAA).
  void Resolve() const;
  // The single-sampled copy, RGBA, top row first.
  void ReadPixels(std::vector<std::uint8_t>& rgba) const;
  GLuint ReadFramebuffer() const { return resolveFbo_; }

  glm::ivec2 Size() const { return size_; }
  int Samples() const { return samples_; }

 private:
  RenderTarget() = default;

  glm::ivec2 size_{0};
  int samples_ = 0;
  GLuint drawFbo_ = 0;
  GLuint resolveFbo_ = 0;
  GLuint drawColour_ = 0;
  GLuint depthStencil_ = 0;
  GLuint resolveColour_ = 0;
};

}  // namespace engine::render
