#pragma once

// Screen-space drawing: rounded, solid or textured quads and text, collected in submission order and
// drawn in as few calls as the texture changes allow. Owned by the GL device; assumes its context is
// current.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/frame/font.h"
#include "engine/frame/frame_packet.h"
#include "engine/render/gl.h"
#include "engine/render/shader_program.h"
#include "engine/frame/text_layout.h"

namespace engine::render {

class UiRenderer {
 public:
  // `font` may be null (no font installed): texts are then skipped. Null (logged) if the shader
  // does not build.
  static std::unique_ptr<UiRenderer> Create(std::unique_ptr<Font> font);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Starts collecting for a target of `screen` pixels; `scale` maps the packet's pixels to them.
  void Begin(glm::vec2 screen, glm::vec2 scale);
  // `texture` is the GL texture behind quad.texture (0 for solid quads).
  void AddQuad(const UiQuad& quad, GLuint texture);
  void AddText(const UiText& text);
  // Like AddText, but `text` is already in target pixels (world texts are placed by projection).
  // With `shadow` a soft dark copy goes under the glyphs, so name tags read on any background.
  void AddTextInPixels(const UiText& text, bool shadow = false);
  // Draws what was collected since Begin and returns the number of draw calls.
  int Flush();

  TextLayout* layout() { return layout_ ? layout_.get() : nullptr; }

 private:
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    std::uint32_t color;  // RGBA8
    glm::vec4 shape;      // position from the rect's centre, half size
    glm::vec2 params;     // corner radius, mode
  };
  struct Batch {
    GLuint texture;
    std::uint32_t first_quad;
    std::uint32_t quad_count;
  };

  UiRenderer() = default;
  void PushQuad(glm::vec4 rect, glm::vec4 uv, glm::vec4 color, float radius, float mode, GLuint texture);

  std::unique_ptr<ShaderProgram> program_;
  std::unique_ptr<Font> font_;
  std::unique_ptr<TextLayout> layout_;
  GLuint fontTexture_ = 0;
  GLuint vao_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  std::size_t vertexCapacity_ = 0;
  std::size_t indexQuads_ = 0;
  glm::vec2 screen_{1.0f};
  glm::vec2 scale_{1.0f};

  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<std::uint32_t> indexScratch_;
};

}  // namespace engine::render
