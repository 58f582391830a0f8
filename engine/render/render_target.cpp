/*
 * Builds a pair of framebuffers of one size and moves pixels between them. Drawing goes to
 * drawFbo_, Resolve copies its colour into resolveFbo_, and ReadPixels reads only resolveFbo_, so
 * with multisampling it returns stale pixels unless Resolve ran after the last draw. Without
 * multisampling both names are one framebuffer. Creation, use and destruction need the GL context
 * current.
 */
#include "engine/render/render_target.h"

#include <algorithm>
#include <string>

#include "engine/log/log.h"

namespace engine::render {

std::unique_ptr<RenderTarget> RenderTarget::Create(glm::ivec2 size, int samples) {
  std::unique_ptr<RenderTarget> target(new RenderTarget());
  target->size_ = size;
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  // Asking for 8 where the driver allows 4 gives 4; a result below 2 becomes 0, which means
  // single-sampled from here on.
  target->samples_ = samples > 1 ? std::min(samples, static_cast<int>(max_samples)) : 0;
  if (target->samples_ < 2) {
    target->samples_ = 0;
  }

  glGenRenderbuffers(1, &target->resolveColour_);
  glBindRenderbuffer(GL_RENDERBUFFER, target->resolveColour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glGenFramebuffers(1, &target->resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, target->resolveFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->resolveColour_);

  glGenRenderbuffers(1, &target->depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, target->depthStencil_);
  if (target->samples_ > 0) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, target->samples_, GL_DEPTH24_STENCIL8, size.x, size.y);
    glGenRenderbuffers(1, &target->drawColour_);
    glBindRenderbuffer(GL_RENDERBUFFER, target->drawColour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, target->samples_, GL_RGBA8, size.x, size.y);
    glGenFramebuffers(1, &target->drawFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, target->drawFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->drawColour_);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    target->drawFbo_ = target->resolveFbo_;
  }
  // Goes to whichever framebuffer was bound last: drawFbo_ with samples, otherwise resolveFbo_,
  // still bound from above.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target->depthStencil_);

  for (GLuint fbo : {target->resolveFbo_, target->drawFbo_}) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      LogError("render", "framebuffer " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                             " is incomplete (status " + std::to_string(status) + ")");
      // Dropping target runs the destructor, which frees what was made; GL ignores names still 0.
      return nullptr;
    }
  }
  return target;
}

RenderTarget::~RenderTarget() {
  // Equal names mean one shared framebuffer, deleted once below.
  if (drawFbo_ != resolveFbo_) {
    glDeleteFramebuffers(1, &drawFbo_);
  }
  glDeleteFramebuffers(1, &resolveFbo_);
  glDeleteRenderbuffers(1, &drawColour_);
  glDeleteRenderbuffers(1, &depthStencil_);
  glDeleteRenderbuffers(1, &resolveColour_);
}

void RenderTarget::Resolve() const {
  if (drawFbo_ == resolveFbo_) {
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
  // A multisampled blit in GL ES needs identical rectangles, so this cannot scale or flip.
  glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The caller has to bind again before drawing; the early return above leaves the binding alone.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::ReadPixels(std::vector<std::uint8_t>& rgba) const {
  const auto row = static_cast<std::size_t>(size_.x) * 4;
  rgba.resize(row * static_cast<std::size_t>(size_.y));
  // Also keeps a height of 0 from wrapping size_.y - 1 in the loop below.
  if (rgba.empty()) {
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows run bottom-up; images and the UI run top-down.
  for (std::size_t top = 0, bottom = static_cast<std::size_t>(size_.y) - 1; top < bottom; ++top, --bottom) {
    // With 3 rows, 0 and 2 swap and the middle one stays.
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
  }
}

}  // namespace engine::render
