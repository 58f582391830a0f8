#pragma once

// Screen-space drawing: rounded, solid or textured quads and text, collected in submission order and
// drawn in few calls. Each kind (solid, image, glyph) has its own program; an item joins the latest
// batch of its kind and texture when nothing drawn after that batch overlaps it, so the picture is
// the one submission order gives. Owned by the GL device; assumes its context is current.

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
  enum Kind : std::uint8_t { kSolid, kImage, kGlyph, kKindCount };
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    std::uint32_t color;  // RGBA8
    glm::vec4 shape;      // position from the rect's centre, half size
    float radius;         // corner radius; glyphs: edge softness
  };
  struct Quad {
    Vertex corners[4];
    std::uint32_t batch;
  };
  struct Batch {
    Kind kind;
    GLuint texture;
    glm::vec4 bounds;  // min x, min y, max x, max y of its quads
    std::uint32_t first_quad;
    std::uint32_t quad_count;
  };

  UiRenderer() = default;
  void PushQuad(glm::vec4 rect, glm::vec4 uv, glm::vec4 color, float radius, Kind kind, GLuint texture);
  // The batch a quad of `kind` and `texture` covering `bounds` may join, or a new one.
  std::uint32_t BatchFor(Kind kind, GLuint texture, glm::vec4 bounds);

  std::unique_ptr<ShaderProgram> programs_[kKindCount];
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

  std::vector<Quad> quads_;  // in submission order
  std::vector<Batch> batches_;
  std::vector<std::uint32_t> cursors_;  // per batch, while writing vertices_ in batch order
  std::vector<Vertex> vertices_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<std::uint32_t> indexScratch_;
};

}  // namespace engine::render
