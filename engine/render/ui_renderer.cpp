/*
 * Draws interface rectangles, images and text as quads, collecting them on the CPU so that many
 * items share one draw call. Create builds the programs, font texture and vertex layout; after
 * that the order is Begin, any number of adds, then Flush. Each added item ends in PushQuad, which
 * stores four corner vertices and the index of the batch that BatchFor picked. Flush groups the
 * quads by that index in one vertex buffer and issues one draw per batch. Begin must precede
 * AddQuad and AddText, since its scale is applied as they are called.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/render/shader_sources.h"
#include "engine/render/texture_upload.h"

namespace engine::render {
namespace {

// Uniform slots, in the order given to ShaderProgram::Create: the screen size, then the kind's texture.
enum UiUniform { kUiScreen, kUiSampler };

// Glyphs read the font from unit 1, so binding an image to unit 0 never disturbs it.
constexpr GLint kImageUnit = 0;
constexpr GLint kFontUnit = 1;
// How many batches back an item looks for one to join; enough for a screen of widgets.
constexpr std::size_t kBatchLookBack = 32;
// Text shadows: a translucent ink, its edge widened in distance-field units (the glyph shader
// reads the radius slot as softness).
constexpr glm::vec4 kShadowColor{0.08f, 0.08f, 0.14f, 0.55f};
constexpr float kShadowSoftness = 0.18f;

// Channels outside 0 to 1 are clamped first, so none can spill into its neighbour's byte. Rounding
// is to nearest: 0.5 gives 127.5, stored as 128.
std::uint32_t PackColor(const glm::vec4& c) {
  auto channel = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  // Little-endian byte order r, g, b, a, read as GL_UNSIGNED_BYTE x4.
  return channel(c.r) | (channel(c.g) << 8) | (channel(c.b) << 16) | (channel(c.a) << 24);
}

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// Returns null if any program fails to build. A null font is allowed: there is then no layout_,
// and AddTextInPixels drops all text.
std::unique_ptr<UiRenderer> UiRenderer::Create(std::unique_ptr<Font> font) {
  std::unique_ptr<UiRenderer> ui(new UiRenderer());
  const std::string rect_head = std::string(shaders::kUiFragmentHead) + shaders::kUiRectCoverage;
  const std::string solid_fragment = rect_head + shaders::kUiSolidFragmentBody;
  const std::string image_fragment = rect_head + shaders::kUiImageFragmentBody;
  const std::string glyph_fragment = std::string(shaders::kUiFragmentHead) + shaders::kUiGlyphFragmentBody;
  ui->programs_[kSolid] = ShaderProgram::Create("ui solid", shaders::kUiVertex, solid_fragment.c_str(), {},
                                                 {"u_screen", "u_unused"});
  ui->programs_[kImage] = ShaderProgram::Create("ui image", shaders::kUiVertex, image_fragment.c_str(), {},
                                                 {"u_screen", "u_texture"});
  ui->programs_[kGlyph] = ShaderProgram::Create("ui glyph", shaders::kUiVertex, glyph_fragment.c_str(), {},
                                                 {"u_screen", "u_font"});
  for (const auto& program : ui->programs_) {
    if (!program) return nullptr;
  }
  // A sampler's unit is stored in the program that is in use, so setting it once here is enough
  // for every Flush.
  ui->programs_[kImage]->Use();
  glUniform1i(ui->programs_[kImage]->Location(kUiSampler), kImageUnit);
  ui->programs_[kGlyph]->Use();
  glUniform1i(ui->programs_[kGlyph]->Location(kUiSampler), kFontUnit);
  glUseProgram(0);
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
  // The vertex array remembers this index buffer binding, so Flush reaches the buffer by binding
  // vao_ alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui->indexBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the packed bytes 0 to 255 back to 0.0 to 1.0 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, radius)));
  glBindVertexArray(0);
  return ui;
}

// The GL context that owns these names must be current here. GL ignores names that are 0.
UiRenderer::~UiRenderer() {
  glDeleteTextures(1, &fontTexture_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
}

void UiRenderer::Begin(glm::vec2 screen, glm::vec2 scale) {
  screen_ = screen;
  scale_ = scale;
  quads_.clear();
  batches_.clear();
}

// Matching comes before the overlap test because quads within one batch keep their submission
// order, so they may overlap freely. Bounds are left, top, right, bottom, and boxes that only
// share an edge do not count as overlapping. A new batch starts with no quads; PushQuad does the
// counting.
std::uint32_t UiRenderer::BatchFor(Kind kind, GLuint texture, glm::vec4 bounds) {
  // Walking back from the newest batch: the first of this kind and texture takes the quad, unless a
  // batch in between overlaps it (that one must stay on top of it, or under it, as submitted).
  for (std::size_t i = batches_.size(), seen = 0; i-- > 0 && seen < kBatchLookBack; ++seen) {
    const Batch& b = batches_[i];
    if (b.kind == kind && b.texture == texture) return static_cast<std::uint32_t>(i);
    if (b.bounds.x < bounds.z && bounds.x < b.bounds.z && b.bounds.y < bounds.w && bounds.y < b.bounds.w) break;
  }
  batches_.push_back({kind, texture, bounds, 0, 0});
  return static_cast<std::uint32_t>(batches_.size() - 1);
}

void UiRenderer::PushQuad(glm::vec4 rect, glm::vec4 uv, glm::vec4 color, float radius, Kind kind, GLuint texture) {
  const glm::vec4 bounds{rect.x, rect.y, rect.x + rect.z, rect.y + rect.w};
  const std::uint32_t index = BatchFor(kind, kind == kImage ? texture : 0, bounds);
  Batch& batch = batches_[index];
  // The box grows to cover each quad that joins, so later overlap tests see the whole batch. It
  // can include empty space, which at worst costs an extra batch.
  batch.bounds = {std::min(batch.bounds.x, bounds.x), std::min(batch.bounds.y, bounds.y),
                  std::max(batch.bounds.z, bounds.z), std::max(batch.bounds.w, bounds.w)};
  ++batch.quad_count;

  const glm::vec2 half{rect.z * 0.5f, rect.w * 0.5f};
  // A corner radius stops at half the shorter side: 30 on a 40 x 20 rectangle becomes 10. Glyphs
  // carry softness in this slot, so it passes unchanged.
  const float r = kind == kGlyph ? radius : std::clamp(radius, 0.0f, std::min(half.x, half.y));
  const std::uint32_t packed = PackColor(color);
  const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Quad& quad = quads_.emplace_back();
  quad.batch = index;
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 c = corners[i];
    Vertex& v = quad.corners[i];
    v.position = {rect.x + c.x * rect.z, rect.y + c.y * rect.w};
    v.uv = {c.x == 0 ? uv.x : uv.z, c.y == 0 ? uv.y : uv.w};
    v.color = packed;
    // The corner's offset from the quad's centre, then the half size, all in pixels.
    v.shape = {(c.x - 0.5f) * rect.z, (c.y - 0.5f) * rect.w, half.x, half.y};
    v.radius = r;
  }
}

// Only the texture's name is kept, so the texture must stay alive until Flush.
void UiRenderer::AddQuad(const UiQuad& quad, GLuint texture) {
  const glm::vec4 rect{quad.rect.x * scale_.x, quad.rect.y * scale_.y, quad.rect.z * scale_.x, quad.rect.w * scale_.y};
  // Written as a negated test so that a NaN size is rejected too.
  if (!(rect.z > 0.0f && rect.w > 0.0f) || quad.color.a <= 0.0f) {
    return;
  }
  PushQuad(rect, quad.uv, quad.color, quad.cornerRadius * scale_.y, texture != 0 ? kImage : kSolid, texture);
}

void UiRenderer::AddText(const UiText& text) {
  UiText scaled = text;
  scaled.rect = {text.rect.x * scale_.x, text.rect.y * scale_.y, text.rect.z * scale_.x, text.rect.w * scale_.y};
  scaled.size = text.size * scale_.y;
  AddTextInPixels(scaled);
}

// Takes a rect and size already in pixels; Begin's scale is not applied.
void UiRenderer::AddTextInPixels(const UiText& text, bool shadow) {
  if (!layout_ || text.text.empty() || text.color.a <= 0.0f) {
    return;
  }
  glyphs_.clear();
  layout_->Layout(text, glyphs_);
  if (shadow) {
    // The shadow moves by 6% of the text size but at least one pixel: size 50 gives 3, size 10
    // gives 1.
    const float offset = std::max(1.0f, text.size * 0.06f);
    // All shadows go in before the first glyph, so no shadow darkens a neighbouring letter. Their
    // alpha follows the glyph's, so fading text fades its shadow.
    for (const GlyphQuad& g : glyphs_) {
      const glm::vec4 rect{g.rect.x + offset, g.rect.y + offset, g.rect.z, g.rect.w};
      PushQuad(rect, g.uv, {kShadowColor.r, kShadowColor.g, kShadowColor.b, kShadowColor.a * g.color.a},
               kShadowSoftness, kGlyph, 0);
    }
  }
  for (const GlyphQuad& g : glyphs_) {
    PushQuad(g.rect, g.uv, g.color, 0.0f, kGlyph, 0);
  }
}

// Returns the number of draw calls; with nothing queued it leaves GL state untouched.
int UiRenderer::Flush() {
  if (quads_.empty()) {
    return 0;
  }
  // The quads go into the buffer batch by batch, each batch in submission order.
  cursors_.resize(batches_.size());
  std::uint32_t total = 0;
  // A running sum gives each batch its range: counts of 3 and 2 start at quads 0 and 3. The
  // cursors advance during the copy, while first_quad stays for the draw.
  for (std::size_t b = 0; b < batches_.size(); ++b) {
    batches_[b].first_quad = total;
    cursors_[b] = total;
    total += batches_[b].quad_count;
  }
  vertices_.resize(quads_.size() * 4);
  for (const Quad& quad : quads_) {
    std::copy(std::begin(quad.corners), std::end(quad.corners),
              vertices_.begin() + static_cast<std::ptrdiff_t>(cursors_[quad.batch]++) * 4);
  }

  const std::size_t quads = quads_.size();
  glBindVertexArray(vao_);
  // Indices depend only on a quad's position, so they are rebuilt only on growth. Quad 1 uses 4,
  // 5, 6 and 4, 6, 7.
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
  // Asking for new storage each time lets the driver avoid waiting for earlier draws that still
  // read the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

  glActiveTexture(GL_TEXTURE0 + kFontUnit);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  // Unit 0 must be active from here on, or the image binds in the loop would replace the font on
  // unit 1.
  glActiveTexture(GL_TEXTURE0 + kImageUnit);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shaders write premultiplied colour
  int draws = 0;
  // No kind equals -1, so the first batch always selects its program and sets the screen size.
  int current = -1;
  for (const Batch& batch : batches_) {
    if (batch.kind != current) {
      current = batch.kind;
      programs_[current]->Use();
      glUniform2f(programs_[current]->Location(kUiScreen), screen_.x, screen_.y);
    }
    if (batch.kind == kImage) glBindTexture(GL_TEXTURE_2D, batch.texture);
    // Six indices per quad, with the offset in bytes: a batch starting at quad 3 begins at 3 * 6 *
    // 4 = 72.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quad_count * 6), GL_UNSIGNED_INT,
                   Offset(static_cast<std::size_t>(batch.first_quad) * 6 * sizeof(std::uint32_t)));
    ++draws;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  // These are fixed values, not the caller's earlier state: blending ends off, depth testing and
  // culling on.
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  // Emptying both lists together keeps batch indices valid; screen and scale stay, so more items
  // can be added without another Begin.
  quads_.clear();
  batches_.clear();
  return draws;
}

}  // namespace engine::render
