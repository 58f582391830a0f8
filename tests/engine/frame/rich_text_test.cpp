/*
 * Checks how text with colour tags is split into coloured spans, and how single colour values are
 * parsed. Most tests pass a string and a base colour to ParseRichText, then compare the text and
 * colour of the spans that come back. Valid tags vanish from the output and colour what they
 * enclose, while malformed ones have to survive as visible text in the base colour. ParseColor is
 * also tested directly, with names, hex values and input it must reject.
 */
#include "engine/frame/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::render::ParseColor;
using engine::render::ParseRichText;
using engine::render::RichTextSpan;

// Differs from every colour the tags below produce, so a span that wrongly kept or lost its colour
// shows up. Its alpha of 1 leaves tag alphas unscaled.
const glm::vec4 kBase{0.9f, 0.8f, 0.7f, 1.0f};
const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};

// Only for failure messages: writes each span as its text and four colour components in brackets.
std::string Describe(const std::vector<RichTextSpan>& spans) {
  std::string out;
  for (const RichTextSpan& s : spans) {
    out += "[" + std::string(s.text) + "|" + std::to_string(s.color.r) + "," + std::to_string(s.color.g) + "," +
           std::to_string(s.color.b) + "," + std::to_string(s.color.a) + "]";
  }
  return out;
}

TEST(RichText, SplitsTaggedTextIntoColouredSpans) {
  struct Span {
    std::string text;
    glm::vec4 color;
  };
  struct Case {
    std::string input;
    std::vector<Span> expected;
  } cases[] = {
      {"plain", {{"plain", kBase}}},
      {"", {}},
      {"a <color=red>rare</color> egg", {{"a ", kBase}, {"rare", kRed}, {" egg", kBase}}},
      {"<color=#0000FF>blue</color>", {{"blue", kBlue}}},
      {"<color=#FF000080>half</color>", {{"half", {1, 0, 0, 128.0f / 255.0f}}}},
      {"<COLOR=Red>shout</Color>", {{"shout", kRed}}},
      {"<color=\"blue\">quoted</color>", {{"quoted", kBlue}}},
      // Nesting restores the outer colour, then the base.
      {"<color=red>a<color=blue>b</color>c</color>d", {{"a", kRed}, {"b", kBlue}, {"c", kRed}, {"d", kBase}}},
      // A tag left open colours the rest.
      {"x<color=red>y", {{"x", kBase}, {"y", kRed}}},
      // A tag that never closes before the next one starts is text; the next one still counts.
      {"<color=<color=red>>", {{"<color=", kBase}, {">", kRed}}},
      // Tags around nothing leave no empty spans.
      {"<color=red></color>z", {{"z", kBase}}},
  };
  for (const Case& c : cases) {
    const std::vector<RichTextSpan> spans = ParseRichText(c.input, kBase);
    std::vector<RichTextSpan> expected;
    for (const Span& s : c.expected) expected.push_back({s.text, s.color});
    // Has to stop the test on a mismatch, since the loop below indexes both vectors by the same
    // counter.
    ASSERT_EQ(spans.size(), expected.size()) << c.input << " -> " << Describe(spans);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].text, expected[i].text) << c.input;
      // The tolerance covers hex rounding: alpha 80 is 128 of 255, about 0.502.
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(spans[i].color[k], expected[i].color[k], 1e-3f) << c.input;
    }
  }
}

TEST(RichText, MalformedTagsStayAsLiteralText) {
  const std::string cases[] = {
      "<color=pink>not a colour</color>",  // unknown name; its close has nothing open either
      "<color=#12345>short hex",
      "<color=#GGGGGG>bad digits",
      "<color=red no end",
      "<colour=red>british",
      "</color> closes nothing",
      "a < b and c > d",
      "<",
      "<color=",
  };
  // A literal tag may come back in one span or several, so the pieces are joined and compared with
  // the input instead of being counted.
  for (const std::string& text : cases) {
    const std::vector<RichTextSpan> spans = ParseRichText(text, kBase);
    std::string joined;
    for (const RichTextSpan& s : spans) {
      joined += s.text;
      if (s.color != kBase) ADD_FAILURE() << text << " coloured a span: " << Describe(spans);
    }
    EXPECT_EQ(joined, text);
  }
}

// With a base alpha of 0.5, the tag's 128/255 becomes about 0.251, while the untagged "b" keeps
// 0.5. Fading the base therefore fades tagged text too.
TEST(RichText, TagAlphaIsScaledByTheBaseAlpha) {
  const auto spans = ParseRichText("<color=#FF000080>a</color>b", {1, 1, 1, 0.5f});
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].color.a, 0.5f * 128.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(spans[1].color.a, 0.5f, 1e-6f);
}

TEST(RichText, NestingDeeperThanTheLimitIsLiteral) {
  std::string text;
  // The <= opens one tag more than the limit. The tags within it leave no spans of their own, and
  // the extra one joins the "x" as text in the innermost accepted colour, giving a single red
  // span.
  for (int i = 0; i <= engine::render::kMaxColorTagDepth; ++i) text += "<color=red>";
  text += "x";
  const auto spans = ParseRichText(text, kBase);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].text, "<color=red>x") << "the tag one past the limit stays visible";
  EXPECT_EQ(spans[0].color, kRed);
}

TEST(RichText, EveryNamedColourParses) {
  for (const char* name : {"white", "black", "red", "green", "blue", "yellow", "orange", "purple", "grey", "gray",
                           "cyan", "magenta"}) {
    EXPECT_TRUE(ParseColor(name).has_value()) << name;
  }
  // Two empty optionals would also compare equal, but the loop above already requires "grey",
  // "gray" and "yellow" to have values.
  EXPECT_EQ(ParseColor("grey"), ParseColor("gray"));
  EXPECT_EQ(ParseColor("#FFFF00"), ParseColor("yellow"));
  EXPECT_FALSE(ParseColor("").has_value());
  EXPECT_FALSE(ParseColor("#").has_value());
}

}  // namespace
