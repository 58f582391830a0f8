/*
 * Turns tagged text into positioned glyph quads in two stages. Break flattens the parsed colour
 * spans into one item per codepoint, with kerning and advance already scaled to pixels, and cuts
 * the items into lines. Layout aligns those lines in the rect and emits the quads, while Measure
 * needs only the block size that Break returns. The stages share the scratch lists, and each Break
 * overwrites them, so Layout must read the lines of its own latest Break and one instance cannot
 * serve two threads at once.
 */
#include "engine/frame/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

glm::vec2 TextLayout::Break(std::string_view text, const glm::vec4& color, float size, float wrap_width) {
  // Font metrics are in bake-size pixels: baked at 48 and asked for 24, scale is 0.5 and an
  // advance of 20 becomes 10.
  const float scale = size / font_.BakeSize();
  ParseRichText(text, color, spans_);
  items_.clear();
  lines_.clear();
  char32_t previous = 0;
  for (const RichTextSpan& span : spans_) {
    std::size_t pos = 0;
    while (pos < span.text.size()) {
      char32_t cp = NextCodepoint(span.text, pos);
      if (cp == '\r') {
        continue;
      }
      if (cp == '\n') {
        // The null glyph is never dereferenced, because line ranges always stop short of a newline
        // item.
        items_.push_back({cp, nullptr, span.color, 0.0f, 0.0f});
        previous = 0;
        continue;
      }
      if (cp == '\t') {
        cp = ' ';
      }
      const GlyphInfo& glyph = font_.Glyph(cp);
      const float kern = previous != 0 ? font_.Kerning(previous, cp) * scale : 0.0f;
      items_.push_back({cp, &glyph, span.color, kern, glyph.advance * scale});
      previous = cp;
    }
  }
  // Returning with lines_ empty is what Layout tests for; past this point there is at least one
  // line, so lines_.size() - 1 cannot wrap around.
  if (items_.empty()) {
    return {0.0f, 0.0f};
  }

  // Greedy breaking: a line ends at '\n', or before the word that would cross wrap_width (at the
  // space before it, which is dropped). A single word wider than the line is cut between letters.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const bool wrap = wrap_width > 0.0f;
  std::size_t start = 0;
  std::size_t last_space = kNone;
  float width = 0.0f;
  // The first item's kern is left out since nothing stands to its left on the line; Layout must
  // follow the same rule or widths and pen positions drift apart.
  auto width_of = [&](std::size_t first, std::size_t last) {
    float w = 0.0f;
    for (std::size_t k = first; k < last; ++k) {
      w += (k == first ? 0.0f : items_[k].kern) + items_[k].advance;
    }
    return w;
  };
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    if (item.codepoint == '\n') {
      lines_.push_back({start, i, 0.0f});
      start = i + 1;
      last_space = kNone;
      width = 0.0f;
      continue;
    }
    const float step = (i == start ? 0.0f : item.kern) + item.advance;
    // A space never starts a new line, and i > start leaves at least one item on each cut line,
    // however narrow the wrap width. With 10-pixel glyphs and no kerning, "aa bb cc" at width 55
    // breaks on the first c (60 + 10), giving items [0, 5) and [6, 8).
    if (wrap && item.codepoint != ' ' && i > start && width + step > wrap_width + 0.01f) {
      if (last_space != kNone) {
        lines_.push_back({start, last_space, 0.0f});
        start = last_space + 1;
      } else {
        lines_.push_back({start, i, 0.0f});
        start = i;
      }
      last_space = kNone;
      // Items between the break and i move to the new line, so the width is summed afresh,
      // including item i.
      width = width_of(start, i) + (i == start ? 0.0f : item.kern) + item.advance;
      continue;
    }
    if (item.codepoint == ' ') {
      last_space = i;
    }
    width += step;
  }
  // Text ending in a newline gets an empty last line here, which still adds height.
  lines_.push_back({start, items_.size(), 0.0f});

  float widest = 0.0f;
  for (Line& line : lines_) {
    std::size_t last = line.last;
    // Trailing spaces stay in the range but not in the width, so they do not shift centred or
    // right-aligned text.
    while (last > line.first && items_[last - 1].codepoint == ' ') {
      --last;
    }
    line.width = width_of(line.first, last);
    widest = std::max(widest, line.width);
  }
  const float line_advance = font_.LineAdvance() * scale;
  // Three lines at size 20 with a line advance of 24 are 2 * 24 + 20 = 68 pixels high.
  return {widest, static_cast<float>(lines_.size() - 1) * line_advance + size};
}

glm::vec2 TextLayout::Measure(std::string_view text, float size, float wrap_width) {
  // Written as a negation so that NaN is turned away too.
  if (!(size > 0.0f)) {
    return {0.0f, 0.0f};
  }
  return Break(text, glm::vec4(1.0f), size, wrap_width);
}

glm::vec2 TextLayout::Layout(const UiText& text, std::vector<GlyphQuad>& quads) {
  if (!(text.size > 0.0f)) {
    return {0.0f, 0.0f};
  }
  const glm::vec4& rect = text.rect;
  float size = text.size;
  glm::vec2 block = Break(text.text, text.color, size, text.wrap ? rect.z : 0.0f);
  if (lines_.empty()) {
    return block;
  }
  // Widths grow with the size, so one step to the fitting size; a lengthy name then stays inside
  // its panel rather than running off its edge.
  if (text.shrink && block.x > rect.z && rect.z > 0.0f) {
    // A block 200 wide in a rect of 150 takes size 20 down to 15. Breaking again is required
    // because the items hold pixels at the old size.
    size *= rect.z / block.x;
    block = Break(text.text, text.color, size, text.wrap ? rect.z : 0.0f);
  }
  const float scale = size / font_.BakeSize();
  float top = rect.y;
  if (text.vAlign == VAlign::Middle) {
    // A block taller than the rect makes this negative, so it overflows equally above and below.
    top += (rect.w - block.y) * 0.5f;
  } else if (text.vAlign == VAlign::Bottom) {
    top += rect.w - block.y;
  }
  const float line_advance = font_.LineAdvance() * scale;
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const Line& line = lines_[k];
    // Whole pixels for the baseline and line start keep small text from smearing across rows.
    const float baseline = std::round(top + font_.Ascent() * scale + static_cast<float>(k) * line_advance);
    float pen = rect.x;
    if (text.hAlign == HAlign::Center) {
      pen += (rect.z - line.width) * 0.5f;
    } else if (text.hAlign == HAlign::Right) {
      pen += rect.z - line.width;
    }
    pen = std::round(pen);
    for (std::size_t i = line.first; i < line.last; ++i) {
      const Item& item = items_[i];
      if (i != line.first) {
        pen += item.kern;
      }
      const GlyphInfo& g = *item.glyph;
      if (g.visible) {
        quads.push_back({{pen + g.box.x * scale, baseline + g.box.y * scale, (g.box.z - g.box.x) * scale,
                          (g.box.w - g.box.y) * scale},
                         g.uv,
                         item.color});
      }
      pen += item.advance;
    }
  }
  return block;
}

}  // namespace engine::render
