#pragma once

// Colour tags in UI and world texts: "<color=red>Rare</color>" or "<color=#FFAA00>", "#RRGGBBAA",
// nested freely. Parsing splits a text into spans of one colour each; the spans are views into the
// original text, tags left out. Anything that is not a well-formed tag (an unknown colour, a
// missing '>', a closing tag with nothing open) stays in the text as it was typed, so a designer sees
// the mistake on screen instead of losing words.
//
// Header-only and headless, so layout code outside the renderer can measure tagged text too.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

struct RichTextSpan {
  std::string_view text;
  glm::vec4 color{1.0f};

  bool operator==(const RichTextSpan&) const = default;
};

// Open tags deeper than this are kept as literal text.
inline constexpr int kMaxColorTagDepth = 16;

namespace rich_text_detail {

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace rich_text_detail

// A colour name (white, black, red, green, blue, yellow, orange, purple, grey/gray, cyan, magenta;
// any case) or "#RRGGBB" / "#RRGGBBAA". Empty for anything else.
inline std::optional<glm::vec4> ParseColor(std::string_view value) {
  using namespace rich_text_detail;
  if (!value.empty() && value.front() == '#') {
    const std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) {
      return std::nullopt;
    }
    std::array<float, 4> channels{0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]);
      const int lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) {
        return std::nullopt;
      }
      channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
  }
  struct Named {
    std::string_view name;
    glm::vec4 color;
  };
  static constexpr std::array<Named, 12> kNames{{
      {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
      {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
      {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
      {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
      {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
      {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
      {"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
      {"purple", {0.502f, 0.0f, 0.502f, 1.0f}},
      {"grey", {0.502f, 0.502f, 0.502f, 1.0f}},
      {"gray", {0.502f, 0.502f, 0.502f, 1.0f}},
      {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
      {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
  }};
  for (const Named& named : kNames) {
    if (EqualsNoCase(value, named.name)) {
      return named.color;
    }
  }
  return std::nullopt;
}

// Splits `text` into `spans` (cleared first; its capacity is reused). Untagged text has
// `base_color`; a tag's colour replaces the rgb and its alpha is multiplied by base_color's, so
// fading a whole text fades its coloured words too. Only well-formed tags split spans, so text
// around a literal, malformed tag stays one span; empty spans are left out. A tag left open colours
// the rest of the text.
inline void ParseRichText(std::string_view text, const glm::vec4& base_color,
                          std::vector<RichTextSpan>& spans) {
  using namespace rich_text_detail;
  constexpr std::string_view kOpen = "<color=";
  constexpr std::string_view kClose = "</color>";
  spans.clear();

  std::array<glm::vec4, kMaxColorTagDepth> stack{};
  int depth = 0;
  glm::vec4 current = base_color;
  std::size_t span_start = 0;

  auto emit = [&](std::size_t end) {
    if (end > span_start) {
      spans.push_back({text.substr(span_start, end - span_start), current});
    }
  };

  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (StartsWithNoCase(rest, kClose)) {
      if (depth > 0) {
        emit(i);
        current = stack[static_cast<std::size_t>(--depth)];
        i += kClose.size();
        span_start = i;
        continue;
      }
    } else if (StartsWithNoCase(rest, kOpen)) {
      const std::size_t value_start = kOpen.size();
      const std::size_t close = rest.find('>', value_start);
      // A '<' before the '>' means this tag never closed and another one starts.
      const std::size_t next_open = rest.find('<', value_start);
      if (close != std::string_view::npos && (next_open == std::string_view::npos || next_open > close)) {
        std::string_view value = rest.substr(value_start, close - value_start);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
          value = value.substr(1, value.size() - 2);
        }
        const std::optional<glm::vec4> color = ParseColor(value);
        if (color && depth < kMaxColorTagDepth) {
          emit(i);
          stack[static_cast<std::size_t>(depth++)] = current;
          current = glm::vec4(color->r, color->g, color->b, color->a * base_color.a);
          i += close + 1;
          span_start = i;
          continue;
        }
      }
    }
    ++i;  // not a tag: the '<' is ordinary text
  }
  emit(text.size());
}

inline std::vector<RichTextSpan> ParseRichText(std::string_view text, const glm::vec4& base_color) {
  std::vector<RichTextSpan> spans;
  ParseRichText(text, base_color, spans);
  return spans;
}

}  // namespace engine::render
