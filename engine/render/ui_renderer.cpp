#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/shader_sources.h"
#include "engine/render/texture_upload.h"

namespace engine::render {
namespace {

enum UiUniform { kUiScreen, kUiTexture, kUiFont };

constexpr float kModeSolid = 0.0f;
constexpr float kModeTexture = 1.0f;
constexpr float kModeGlyph = 2.0f;
// Text shadows: a translucent ink, its edge widened in distance-field units (the glyph shader
// reads the radius slot as softness).
constexpr glm::vec4 kShadowColor{0.08f, 0.08f, 0.14f, 0.55f};
constexpr float kShadowSoftness = 0.18f;

std::uint32_t PackColor(const glm::vec4& c) {
  auto channel = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  // Little-endian byte order r, g, b, a, read as GL_UNSIGNED_BYTE x4.
  return channel(c.r) | (channel(c.g) << 8) | (channel(c.b) << 16) | (channel(c.a) << 24);
}

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

std::unique_ptr<UiRenderer> UiRenderer::Create(std::unique_ptr<Font> font) {
  std::unique_ptr<UiRenderer> ui(new UiRenderer());
  ui->program_ = ShaderProgram::Create("ui", shaders::kUiVertex, shaders::kUiFragment, {},
                                       {"u_screen", "u_texture", "u_font"});
  if (!ui->program_) {
    return nullptr;
  }
  ui->font_ = std::move(font);
  if (ui->font_) {
    ui->layout_ = std::make_unique<TextLayout>(*ui->font_);
    ui->fontTexture_ = UploadTexture2D(GL_R8, GL_RED, ui->font_->AtlasWidth(), ui->font_->AtlasHeight(),
                                        ui->font_->AtlasPixels().data());
  }

  glGenVertexArrays(1, &ui->vao_);
  glBindVertexArray(ui->vao_);
  glGenBuffers(1, &ui->vertexBuffer_);
  glGenBuffers(1, &ui->indexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, ui->vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui->indexBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, params)));
  glBindVertexArray(0);
  return ui;
}

UiRenderer::~UiRenderer() {
  glDeleteTextures(1, &fontTexture_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
}

void UiRenderer::Begin(glm::vec2 screen, glm::vec2 scale) {
  screen_ = screen;
  scale_ = scale;
  vertices_.clear();
  batches_.clear();
}

void UiRenderer::PushQuad(glm::vec4 rect, glm::vec4 uv, glm::vec4 color, float radius, float mode, GLuint texture) {
  // Solid quads and glyphs fit any batch; a textured quad needs the batch's texture, or a new batch.
  const bool textured = mode == kModeTexture;
  if (batches_.empty() || (textured && batches_.back().texture != 0 && batches_.back().texture != texture)) {
    batches_.push_back({textured ? texture : 0, static_cast<std::uint32_t>(vertices_.size() / 4), 0});
  } else if (textured) {
    batches_.back().texture = texture;
  }
  ++batches_.back().quad_count;

  const glm::vec2 half{rect.z * 0.5f, rect.w * 0.5f};
  const float r = mode == kModeGlyph ? radius : std::clamp(radius, 0.0f, std::min(half.x, half.y));
  const std::uint32_t packed = PackColor(color);
  const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const glm::vec2& c : corners) {
    Vertex v;
    v.position = {rect.x + c.x * rect.z, rect.y + c.y * rect.w};
    v.uv = {c.x == 0 ? uv.x : uv.z, c.y == 0 ? uv.y : uv.w};
    v.color = packed;
    v.shape = {(c.x - 0.5f) * rect.z, (c.y - 0.5f) * rect.w, half.x, half.y};
    v.params = {r, mode};
    vertices_.push_back(v);
  }
}

void UiRenderer::AddQuad(const UiQuad& quad, GLuint texture) {
  const glm::vec4 rect{quad.rect.x * scale_.x, quad.rect.y * scale_.y, quad.rect.z * scale_.x, quad.rect.w * scale_.y};
  if (!(rect.z > 0.0f && rect.w > 0.0f) || quad.color.a <= 0.0f) {
    return;
  }
  PushQuad(rect, quad.uv, quad.color, quad.cornerRadius * scale_.y, texture != 0 ? kModeTexture : kModeSolid,
           texture);
}

void UiRenderer::AddText(const UiText& text) {
  UiText scaled = text;
  scaled.rect = {text.rect.x * scale_.x, text.rect.y * scale_.y, text.rect.z * scale_.x, text.rect.w * scale_.y};
  scaled.size = text.size * scale_.y;
  AddTextInPixels(scaled);
}

void UiRenderer::AddTextInPixels(const UiText& text, bool shadow) {
  if (!layout_ || text.text.empty() || text.color.a <= 0.0f) {
    return;
  }
  glyphs_.clear();
  layout_->Layout(text, glyphs_);
  if (shadow) {
    const float offset = std::max(1.0f, text.size * 0.06f);
    for (const GlyphQuad& g : glyphs_) {
      const glm::vec4 rect{g.rect.x + offset, g.rect.y + offset, g.rect.z, g.rect.w};
      PushQuad(rect, g.uv, {kShadowColor.r, kShadowColor.g, kShadowColor.b, kShadowColor.a * g.color.a},
               kShadowSoftness, kModeGlyph, 0);
    }
  }
  for (const GlyphQuad& g : glyphs_) {
    PushQuad(g.rect, g.uv, g.color, 0.0f, kModeGlyph, 0);
  }
}

int UiRenderer::Flush() {
  if (vertices_.empty()) {
    return 0;
  }
  const std::size_t quads = vertices_.size() / 4;
  glBindVertexArray(vao_);
  if (quads > indexQuads_) {
    indexQuads_ = std::max(quads, indexQuads_ * 2);
    indexScratch_.clear();
    for (std::size_t q = 0; q < indexQuads_; ++q) {
      const auto base = static_cast<std::uint32_t>(q * 4);
      indexScratch_.insert(indexScratch_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch_.size() * sizeof(std::uint32_t)),
                 indexScratch_.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  const std::size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vertexCapacity_) {
    vertexCapacity_ = std::max(bytes, vertexCapacity_ * 2);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

  program_->Use();
  glUniform2f(program_->Location(kUiScreen), screen_.x, screen_.y);
  glUniform1i(program_->Location(kUiTexture), 0);
  glUniform1i(program_->Location(kUiFont), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glActiveTexture(GL_TEXTURE0);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader writes premultiplied colour
  int draws = 0;
  for (const Batch& batch : batches_) {
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quad_count * 6), GL_UNSIGNED_INT,
                   Offset(static_cast<std::size_t>(batch.first_quad) * 6 * sizeof(std::uint32_t)));
    ++draws;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  vertices_.clear();
  batches_.clear();
  return draws;
}

}  // namespace engine::render
