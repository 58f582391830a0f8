#pragma once

// Lays out tagged text with a Font: colour spans, kerning, line breaks, wrapping and alignment, and
// produces one quad per visible glyph. Headless. Keeps its scratch lists between calls, so laying out
// the same amount of text every frame allocates nothing.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/frame/font.h"
#include "engine/frame/frame_packet.h"
#include "engine/frame/rich_text.h"

namespace engine::render {

struct GlyphQuad {
  glm::vec4 rect{0.0f};  // x, y, w, h in pixels from the top-left
  glm::vec4 uv{0.0f};    // u0, v0, u1, v1 in the font atlas
  glm::vec4 color{1.0f};
};

class TextLayout {
 public:
  explicit TextLayout(const Font& font) : font_(font) {}

  // Width of the widest line and height of all lines, in pixels, for `text` at font size `size`
  // (ascender to descender, pixels). Tags take no room. With wrap_width > 0 lines break at spaces
  // to fit it, as UiText::wrap does.
  glm::vec2 Measure(std::string_view text, float size, float wrap_width = 0.0f);

  // Lays `text` out in its rect and appends its glyphs to `quads`; returns the laid out size as
  // Measure would. Text larger than the rect overflows it (aligned as asked); nothing is clipped.
  glm::vec2 Layout(const UiText& text, std::vector<GlyphQuad>& quads);

  const Font& font() const { return font_; }

 private:
  struct Item {
    char32_t codepoint;
    const GlyphInfo* glyph;
    glm::vec4 color;
    float kern;     // pixels, against the previous item
    float advance;  // pixels
  };
  struct Line {
    std::size_t first, last;  // [first, last) in items_
    float width;
  };

  // Fills items_ and lines_; returns the block's size.
  glm::vec2 Break(std::string_view text, const glm::vec4& color, float size, float wrap_width);

  const Font& font_;
  std::vector<RichTextSpan> spans_;
  std::vector<Item> items_;
  std::vector<Line> lines_;
};

}  // namespace engine::render
