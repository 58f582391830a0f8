#pragma once

// The render device: draws frame packets with OpenGL ES 3.0, in a window or offscreen. This header
// includes no SDL or GL; the GL backend lives in gl_render_device.cpp. Headless runs have no device
// at all: they build packets (engine/view) and test those.
//
// One device per process at a time; its calls belong to the thread that created it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/frame/frame_packet.h"

namespace engine::render {

struct DeviceOptions {
  int width = 540;
  int height = 960;
  std::string title = "Patchlings";
  // No window: SDL's offscreen video driver (EGL, no display server needed) and a framebuffer of
  // width x height that SavePng and ReadPixels read back.
  bool offscreen = false;
  bool vsync = true;
  bool highDpi = true;
  // Multisampling of the 3D passes and UI; 0 or 1 turns it off. Clamped to what the GPU offers.
  int msaa = 4;
  // Where compiled shader programs and the baked font atlas are kept between starts (see
  // shader_program.h and engine/frame/font.h); empty keeps nothing and makes them afresh.
  std::filesystem::path cacheFolder;
};

class RenderDevice {
 public:
  // The GL device for `options`, or null with a "render: ..." log line when no window or GL ES 3.0
  // context can be made.
  static std::unique_ptr<RenderDevice> Create(const DeviceOptions& options);

  virtual ~RenderDevice() = default;

  // Draws `packet`: its passes by ascending depth (ties in list order), each clipped to its
  // viewport, then the UI items in list order on top. The frame starts cleared to opaque black.
  virtual void Render(const FramePacket& packet) = 0;
  // Shows the last rendered frame in the window. Offscreen there is nothing to show: it waits until
  // the frame is completely drawn, so a frame loop (or a benchmark) is paced by the real cost.
  virtual void Present() = 0;
  // Writes the last rendered frame to `path` as an RGBA PNG; false (and logged) on failure.
  virtual bool SavePng(const std::filesystem::path& path) = 0;
  // The last rendered frame, RGBA, top row first, DrawableSize() pixels; empty if nothing was drawn.
  virtual std::vector<std::uint8_t> ReadPixels() = 0;
  // The size in pixels of what Render draws into (larger than the window's size on high-DPI screens).
  virtual glm::ivec2 DrawableSize() const = 0;
  // Draw calls issued by the last Render (icons not counted).
  virtual int LastDrawCalls() const = 0;
  // The size UiText would lay `text` out at (see TextLayout::Measure), for UI layout.
  virtual glm::vec2 MeasureText(std::string_view text, float size, float wrap_width = 0.0f) = 0;

  // A texture from `width` x `height` RGBA pixels, top row first (straight alpha). 0 and logged if
  // the size or the data does not fit.
  virtual TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;
  // Renders `pass` into a new `size` x `size` texture with a transparent background (the pass's
  // clear colour and viewport are ignored), e.g. a picture of one model for the book.
  // With `into` (a texture of this device) the picture replaces that texture's pixels and keeps its
  // id, so whoever holds the id shows the new picture; an unknown `into` is logged and a new id made.
  virtual TextureId RenderIcon(const CameraPass& pass, int size, TextureId into = kNoTexture) = 0;
};

}  // namespace engine::render
