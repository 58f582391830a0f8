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

  void BindForDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo_); }
  // The single-sampled copy, for drawing after Resolve what brings its own antialiasing (the UI):
  // colour only, no depth or stencil.
  void BindResolvedForDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_); }
  // Brings the multisampled drawing into the single-sampled copy (nothing to do without MSAA).
  void Resolve() const;
  // The single-sampled copy, RGBA, top row first.
  void ReadPixels(std::vector<std::uint8_t>& rgba) const;
  GLuint ReadFramebuffer() const { return resolve_fbo_; }

  glm::ivec2 Size() const { return size_; }
  int Samples() const { return samples_; }

 private:
  RenderTarget() = default;

  glm::ivec2 size_{0};
  int samples_ = 0;
  GLuint draw_fbo_ = 0;
  GLuint resolve_fbo_ = 0;
  GLuint draw_colour_ = 0;
  GLuint depth_stencil_ = 0;
  GLuint resolve_colour_ = 0;
};

}  // namespace engine::render
