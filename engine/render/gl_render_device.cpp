// The GL ES 3.0 render device: an SDL window (or SDL's offscreen driver) with a GL context, a
// frame target the passes and UI draw into, and the texture table.

#include <SDL2/SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "engine/log/log.h"
#include "engine/math/camera_math.h"
#include "engine/render/device.h"
#include "engine/render/gl.h"
#include "engine/render/render_target.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/shader_program.h"
#include "engine/render/texture_upload.h"
#include "engine/render/ui_renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::render {
namespace {

constexpr int kMaxIconSize = 2048;

class GlRenderDevice final : public RenderDevice {
 public:
  static std::unique_ptr<RenderDevice> Create(const DeviceOptions& options);
  ~GlRenderDevice() override;

  void Render(const FramePacket& packet) override;
  void Present() override;
  bool SavePng(const std::filesystem::path& path) override;
  std::vector<std::uint8_t> ReadPixels() override;
  glm::ivec2 DrawableSize() const override;
  int LastDrawCalls() const override { return drawCalls_; }
  glm::vec2 MeasureText(std::string_view text, float size, float wrap_width) override;
  TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) override;
  void DestroyTexture(TextureId texture) override;
  TextureId RenderIcon(const CameraPass& pass, int size, TextureId into) override;

 private:
  GlRenderDevice() = default;
  bool EnsureFrameTarget(glm::ivec2 size);
  // Draws the pass's 3D content, and then its world texts if `with_texts`, into `viewport` (pixels
  // from the top-left of a `screen`-sized target, which must be bound). Returns the draw calls.
  int DrawPass(const CameraPass& pass, glm::ivec4 viewport, glm::ivec2 screen, float pixel_scale, bool clear,
               bool with_texts, PassTarget target = {});
  // The pass's world texts, laid out in screen pixels at their projected spots, clipped to `viewport`.
  int DrawWorldTexts(const CameraPass& pass, glm::ivec4 viewport, glm::ivec2 screen);
  TextureId StoreTexture(int width, int height, const std::uint8_t* premultiplied);
  GLuint Lookup(TextureId texture);
  void ReadFrame(std::vector<std::uint8_t>& rgba);
  void CheckGlErrors();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool offscreen_ = false;
  int msaa_ = 0;
  glm::ivec2 offscreenSize_{0};
  std::unique_ptr<RenderTarget> frame_;
  std::unique_ptr<RenderTarget> iconTarget_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::vector<GLuint> textures_;  // id - 1 -> GL name, 0 for a freed slot
  std::vector<TextureId> freeIds_;
  int drawCalls_ = 0;
  bool rendered_ = false;
  bool warnedTexture_ = false;
  bool warnedGlError_ = false;
  std::vector<std::size_t> passOrder_;
  std::vector<glm::ivec4> passViewports_;  // per entry of passOrder_; empty when the pass is not drawn
  std::vector<std::size_t> lateTexts_;     // entries of passOrder_ whose texts go on after the resolve
  std::vector<std::uint8_t> scratch_;
};

std::unique_ptr<RenderDevice> GlRenderDevice::Create(const DeviceOptions& options) {
  if (options.width <= 0 || options.height <= 0) {
    LogError("render", "cannot make a " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                           " frame");
    return nullptr;
  }
  const bool force_offscreen = options.offscreen && SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (force_offscreen) {
    // The hint reads like the SDL_VIDEODRIVER variable, without changing the process environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (force_offscreen) {
    // The driver is chosen at start-up; a later windowed device should get the usual one.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  if (!started) {
    LogError("render", std::string("cannot start SDL video") + (options.offscreen ? " (offscreen driver)" : "") +
                           ": " + SDL_GetError());
    return nullptr;
  }
#ifdef __GLIBC__
  // A software rasterizer allocates its bins afresh every frame, megabytes in small blocks, and
  // frees them when the frame is done. By default glibc hands that memory back to the kernel each
  // time and the next frame faults every page in again, which costs more than drawing the farm.
  // Keeping freed memory in the heap (and big blocks out of one-off mappings) stops that.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  std::unique_ptr<GlRenderDevice> device(new GlRenderDevice());
  device->offscreen_ = options.offscreen;
  device->msaa_ = options.msaa;
  device->offscreenSize_ = {options.width, options.height};

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Frames are drawn into our own target and copied to the window, which needs no depth of its own.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.offscreen) {
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  }
  device->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
  if (device->window_ == nullptr) {
    LogError("render", std::string("cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  device->context_ = SDL_GL_CreateContext(device->window_);
  if (device->context_ == nullptr) {
    LogError("render", std::string("cannot make an OpenGL ES 3.0 context: ") + SDL_GetError());
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(device->window_, device->context_) != 0) {
    LogError("render", std::string("cannot use the OpenGL ES context: ") + SDL_GetError());
    return nullptr;
  }
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr || std::string_view(version).find("OpenGL ES 3") == std::string_view::npos) {
    LogError("render", std::string("the context is not OpenGL ES 3 (") + (version ? version : "no version") + ")");
    return nullptr;
  }
  if (!options.offscreen) {
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  }

  {
    const ProgramCacheScope programCache(options.cacheFolder);
    device->scene_ = SceneRenderer::Create();
    device->ui_ = UiRenderer::Create(Font::LoadDefault(options.cacheFolder));
  }
  if (!device->scene_ || !device->ui_) {
    return nullptr;  // the shader's log line says why
  }
  if (!device->EnsureFrameTarget(device->DrawableSize())) {
    return nullptr;
  }
  return device;
}

GlRenderDevice::~GlRenderDevice() {
  if (context_ != nullptr) {
    SDL_GL_MakeCurrent(window_, context_);
    for (GLuint texture : textures_) {
      glDeleteTextures(1, &texture);
    }
    scene_.reset();
    ui_.reset();
    frame_.reset();
    iconTarget_.reset();
    SDL_GL_DeleteContext(context_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlRenderDevice::DrawableSize() const {
  if (offscreen_) {
    return offscreenSize_;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

bool GlRenderDevice::EnsureFrameTarget(glm::ivec2 size) {
  if (frame_ && frame_->Size() == size) {
    return true;
  }
  frame_.reset();
  frame_ = RenderTarget::Create(size, msaa_);
  return frame_ != nullptr;
}

int GlRenderDevice::DrawPass(const CameraPass& pass, glm::ivec4 viewport, glm::ivec2 screen, float pixel_scale,
                             bool clear, bool with_texts, PassTarget target) {
  const GLint gl_y = screen.y - (viewport.y + viewport.w);
  glViewport(viewport.x, gl_y, viewport.z, viewport.w);
  glScissor(viewport.x, gl_y, viewport.z, viewport.w);
  // A pass over the whole frame clears without the scissor: drivers clear whole buffers far faster
  // than a scissored rectangle, which software ones draw sample by sample.
  const bool whole = viewport == glm::ivec4(0, 0, screen.x, screen.y);
  if (whole) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
  }
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (clear && pass.clear) {
    glClearColor(pass.clear->r, pass.clear->g, pass.clear->b, pass.clear->a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glEnable(GL_SCISSOR_TEST);
  int draws = scene_->Draw(pass, glm::vec2(viewport.z, viewport.w), pixel_scale, target);
  if (with_texts) draws += DrawWorldTexts(pass, viewport, screen);
  glDisable(GL_SCISSOR_TEST);
  return draws;
}

int GlRenderDevice::DrawWorldTexts(const CameraPass& pass, glm::ivec4 viewport, glm::ivec2 screen) {
  if (pass.texts.empty() || ui_->layout() == nullptr) return 0;
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport.x, screen.y - (viewport.y + viewport.w), viewport.z, viewport.w);
  glViewport(0, 0, screen.x, screen.y);
  ui_->Begin(glm::vec2(screen), glm::vec2(1.0f));
  const glm::mat4 view_projection = pass.projection * pass.view;
  for (const WorldText& text : pass.texts) {
    const glm::vec4 clip = view_projection * glm::vec4(text.position, 1.0f);
    const std::optional<glm::vec3> at = math::WorldToScreen(view_projection, glm::vec4(viewport), text.position);
    if (!at) continue;
    UiText ui_text;
    ui_text.rect = {at->x, at->y, 0.0f, 0.0f};
    ui_text.text = text.text;
    ui_text.size = text.height * pass.projection[1][1] * static_cast<float>(viewport.w) / (2.0f * clip.w);
    ui_text.color = text.color;
    ui_text.hAlign = HAlign::Center;
    ui_text.vAlign = VAlign::Middle;
    if (ui_text.size >= 1.0f && ui_text.size < 4096.0f) {
      ui_->AddTextInPixels(ui_text, /*shadow=*/true);
    }
  }
  const int draws = ui_->Flush();
  glDisable(GL_SCISSOR_TEST);
  return draws;
}

void GlRenderDevice::Render(const FramePacket& packet) {
  drawCalls_ = 0;
  const glm::ivec2 size = DrawableSize();
  if (size.x <= 0 || size.y <= 0 || !EnsureFrameTarget(size)) {
    return;  // a minimised window: nothing to draw into
  }
  frame_->BindForDrawing();
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, size.x, size.y);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  const glm::vec2 scale = (packet.size.x > 0 && packet.size.y > 0)
                              ? glm::vec2(size) / glm::vec2(packet.size)
                              : glm::vec2(1.0f);

  // Stable by depth: few passes, so an insertion sort that allocates nothing.
  passOrder_.clear();
  for (std::size_t i = 0; i < packet.passes.size(); ++i) {
    passOrder_.push_back(i);
    for (std::size_t k = passOrder_.size() - 1;
         k > 0 && packet.passes[passOrder_[k - 1]].depth > packet.passes[passOrder_[k]].depth; --k) {
      std::swap(passOrder_[k - 1], passOrder_[k]);
    }
  }
  passViewports_.clear();
  for (std::size_t index : passOrder_) {
    const CameraPass& pass = packet.passes[index];
    glm::ivec4 viewport{0, 0, size.x, size.y};
    if (pass.viewport.z > 0 && pass.viewport.w > 0) {
      viewport = {static_cast<int>(std::lround(static_cast<float>(pass.viewport.x) * scale.x)),
                  static_cast<int>(std::lround(static_cast<float>(pass.viewport.y) * scale.y)),
                  static_cast<int>(std::lround(static_cast<float>(pass.viewport.z) * scale.x)),
                  static_cast<int>(std::lround(static_cast<float>(pass.viewport.w) * scale.y))};
    }
    passViewports_.push_back(viewport.z > 0 && viewport.w > 0 ? viewport : glm::ivec4(0));
  }
  // World texts lie on top of their own pass only, so those of a pass no later pass overlaps can
  // wait until after the resolve: they smooth their own edges like the UI, and one sample a pixel
  // costs a quarter of four.
  auto overlaps = [](glm::ivec4 a, glm::ivec4 b) {
    return a.z > 0 && b.z > 0 && a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
  };
  lateTexts_.clear();
  for (std::size_t k = 0; k < passOrder_.size(); ++k) {
    const glm::ivec4 viewport = passViewports_[k];
    if (viewport.z <= 0) continue;
    bool covered_later = false;
    for (std::size_t later = k + 1; later < passOrder_.size() && !covered_later; ++later) {
      covered_later = overlaps(viewport, passViewports_[later]);
    }
    if (!covered_later) lateTexts_.push_back(k);
    drawCalls_ += DrawPass(packet.passes[passOrder_[k]], viewport, size, scale.y, true, covered_later,
                           {.rayBodies = true, .multisampled = frame_->Samples() > 1});
  }

  // The UI smooths its own edges (rounded rects and glyphs are distance fields), so it goes on after
  // the resolve, one sample a pixel: big translucent panels would otherwise blend into every sample.
  frame_->Resolve();
  frame_->BindResolvedForDrawing();
  for (std::size_t k : lateTexts_) {
    drawCalls_ += DrawWorldTexts(packet.passes[passOrder_[k]], passViewports_[k], size);
  }
  glViewport(0, 0, size.x, size.y);
  ui_->Begin(glm::vec2(size), scale);
  for (const UiItem& item : packet.ui) {
    if (const auto* quad = std::get_if<UiQuad>(&item)) {
      ui_->AddQuad(*quad, Lookup(quad->texture));
    } else if (const auto* text = std::get_if<UiText>(&item)) {
      ui_->AddText(*text);
    }
  }
  drawCalls_ += ui_->Flush();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  rendered_ = true;
  CheckGlErrors();
}

void GlRenderDevice::CheckGlErrors() {
  // One line per device is enough to send someone to a GL debugger; more would flood the log.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    if (!warnedGlError_) {
      warnedGlError_ = true;
      char code[16];
      std::snprintf(code, sizeof(code), "0x%04X", error);
      LogError("render", std::string("GL reported error ") + code + " while drawing a frame");
    }
  }
}

void GlRenderDevice::Present() {
  if (offscreen_) {
    glFinish();
    return;
  }
  if (!frame_ || !rendered_) {
    return;
  }
  const glm::ivec2 size = frame_->Size();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->ReadFramebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window_);
}

void GlRenderDevice::ReadFrame(std::vector<std::uint8_t>& rgba) {
  frame_->ReadPixels(rgba);
  // The screen is opaque whatever alpha the clears and blends left behind.
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    rgba[i] = 255;
  }
}

std::vector<std::uint8_t> GlRenderDevice::ReadPixels() {
  std::vector<std::uint8_t> rgba;
  if (rendered_ && frame_) {
    ReadFrame(rgba);
  }
  return rgba;
}

bool GlRenderDevice::SavePng(const std::filesystem::path& path) {
  if (!rendered_ || !frame_) {
    LogError("render", "no frame rendered yet; " + path.string() + " not written");
    return false;
  }
  ReadFrame(scratch_);
  const glm::ivec2 size = frame_->Size();
  if (stbi_write_png(path.c_str(), size.x, size.y, 4, scratch_.data(), size.x * 4) == 0) {
    LogError("render", "cannot write " + path.string());
    return false;
  }
  return true;
}

glm::vec2 GlRenderDevice::MeasureText(std::string_view text, float size, float wrap_width) {
  TextLayout* layout = ui_->layout();
  return layout != nullptr ? layout->Measure(text, size, wrap_width) : glm::vec2(0.0f);
}

TextureId GlRenderDevice::StoreTexture(int width, int height, const std::uint8_t* premultiplied) {
  const GLuint name = UploadTexture2D(GL_RGBA8, GL_RGBA, width, height, premultiplied);
  if (!freeIds_.empty()) {
    const TextureId id = freeIds_.back();
    freeIds_.pop_back();
    textures_[id - 1] = name;
    return id;
  }
  textures_.push_back(name);
  return static_cast<TextureId>(textures_.size());
}

TextureId GlRenderDevice::CreateTexture(int width, int height, const std::uint8_t* rgba) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (width <= 0 || height <= 0 || width > max_size || height > max_size || rgba == nullptr) {
    LogError("render", "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " texture" +
                           (rgba == nullptr ? " without pixels" : ""));
    return kNoTexture;
  }
  // Stored premultiplied, so filtering never drags the colour of transparent texels into an edge.
  scratch_.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < scratch_.size(); i += 4) {
    const unsigned a = scratch_[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      scratch_[i + c] = static_cast<std::uint8_t>((scratch_[i + c] * a + 127) / 255);
    }
  }
  return StoreTexture(width, height, scratch_.data());
}

void GlRenderDevice::DestroyTexture(TextureId texture) {
  if (texture == kNoTexture) {
    return;
  }
  if (texture > textures_.size() || textures_[texture - 1] == 0) {
    LogWarning("render", "DestroyTexture of unknown texture " + std::to_string(texture) + " ignored");
    return;
  }
  glDeleteTextures(1, &textures_[texture - 1]);
  textures_[texture - 1] = 0;
  freeIds_.push_back(texture);
}

GLuint GlRenderDevice::Lookup(TextureId texture) {
  if (texture == kNoTexture) {
    return 0;
  }
  if (texture <= textures_.size() && textures_[texture - 1] != 0) {
    return textures_[texture - 1];
  }
  if (!warnedTexture_) {
    warnedTexture_ = true;
    LogWarning("render", "UI quad uses unknown texture " + std::to_string(texture) + "; drawn without it");
  }
  return 0;
}

TextureId GlRenderDevice::RenderIcon(const CameraPass& pass, int size, TextureId into) {
  if (size <= 0 || size > kMaxIconSize) {
    LogError("render", "cannot render a " + std::to_string(size) + " pixel icon");
    return kNoTexture;
  }
  if (!iconTarget_ || iconTarget_->Size() != glm::ivec2(size)) {
    iconTarget_.reset();
    iconTarget_ = RenderTarget::Create(glm::ivec2(size), msaa_);
    if (!iconTarget_) {
      return kNoTexture;
    }
  }
  iconTarget_->BindForDrawing();
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, size, size);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  DrawPass(pass, {0, 0, size, size}, {size, size}, 1.0f, false, /*with_texts=*/true);
  iconTarget_->Resolve();
  // Drawn over a transparent black background with coverage in alpha, the pixels are already
  // premultiplied, which is how textures are stored.
  iconTarget_->ReadPixels(scratch_);
  if (into != kNoTexture) {
    if (into <= textures_.size() && textures_[into - 1] != 0) {
      glDeleteTextures(1, &textures_[into - 1]);
      textures_[into - 1] = UploadTexture2D(GL_RGBA8, GL_RGBA, size, size, scratch_.data());
      return into;
    }
    LogWarning("render", "RenderIcon into unknown texture " + std::to_string(into) + "; drawn into a new one");
  }
  return StoreTexture(size, size, scratch_.data());
}

}  // namespace

std::unique_ptr<RenderDevice> RenderDevice::Create(const DeviceOptions& options) {
  return GlRenderDevice::Create(options);
}

}  // namespace engine::render
