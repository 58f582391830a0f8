/*
 * Checks the way from UTF-8 bytes to placed glyph quads: decoding, glyph lookup in the atlas,
 * measuring, wrapping, aligning and shrinking. The fixture loads one font for the suite, and each
 * layout test builds its own TextLayout on it. Expected widths come from other measurements
 * instead of fixed numbers, so they don't depend on which default font was found. Without a
 * default font the fixture's tests are skipped, while the plain Font tests still run.
 */
#include "engine/frame/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/log/log.h"

namespace {

using namespace engine::render;

// Baking the atlas takes a moment; every test here shares one font.
class TextLayoutTest : public ::testing::Test {
 protected:
  // release() passes ownership to the raw static pointer, so TearDownTestSuite has to delete it. A
  // failed load leaves it null, which SetUp turns into a skip.
  static void SetUpTestSuite() { font_ = Font::LoadDefault().release(); }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, which is why the tests dereference font_
    // without checking it.
    if (font_ == nullptr) GTEST_SKIP() << "no font installed (Comfortaa or DejaVu Sans)";
  }
  static Font* font_;
};
Font* TextLayoutTest::font_ = nullptr;

TEST(Font, MissingOrBrokenFilesLoadAsNullWithALogLine) {
  engine::LogCapture log;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  EXPECT_TRUE(log.Contains("render: cannot read font /nonexistent/font.ttf"));
  // This file exists and is readable but holds no font, so it takes a different failure path from
  // the missing file and logs a different message.
  EXPECT_EQ(Font::Load(PATCHLINGS_SOURCE_DIR "/CMakeLists.txt"), nullptr);
  EXPECT_TRUE(log.Contains("is not a TrueType font"));
}

TEST(Font, DecodesUtf8AndReplacesMalformedBytes) {
  struct Case {
    std::string text;
    std::vector<char32_t> expected;
  } cases[] = {
      {"A\xC3\xA9", {'A', 0xE9}},                       // e acute, two bytes
      {"\xE2\x99\xA5", {0x2665}},                       // heart, three bytes
      {"\xF0\x9F\x90\xA3", {0x1F423}},                  // four bytes
      {"\xC3", {0xFFFD}},                               // cut off at the end
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},                   // overlong '/'
      {"\xED\xA0\x80x", {0xFFFD, 0xFFFD, 0xFFFD, 'x'}},  // a lone surrogate
      {"\xFFok", {0xFFFD, 'o', 'k'}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // NextCodepoint moves pos past the bytes it used. It must advance by at least one byte even on
    // malformed input, or this loop would not end.
    for (std::size_t pos = 0; pos < c.text.size();) got.push_back(NextCodepoint(c.text, pos));
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST_F(TextLayoutTest, GlyphsTheAtlasLacksDrawAsQuestionMarks) {
  const GlyphInfo& question = font_->Glyph('?');
  // A CJK ideograph serves as the absent character; equal uv values mean that both glyphs are
  // drawn from the same place in the atlas.
  const GlyphInfo& missing = font_->Glyph(0x4E00);
  EXPECT_TRUE(question.visible);
  EXPECT_EQ(missing.uv, question.uv);
  EXPECT_TRUE(font_->Glyph('A').visible);
  EXPECT_FALSE(font_->Glyph(' ').visible);
  EXPECT_GT(font_->Glyph(' ').advance, 0.0f);
}

TEST_F(TextLayoutTest, TagsTakeNoRoom) {
  TextLayout layout(*font_);
  const glm::vec2 plain = layout.Measure("a rare egg", 20.0f);
  EXPECT_EQ(layout.Measure("a <color=red>rare</color> egg", 20.0f), plain);
  // The name pink is not accepted as a colour here, so the tag's own characters are measured and
  // the line grows wider.
  EXPECT_GT(layout.Measure("a <color=pink>rare egg", 20.0f).x, plain.x) << "a literal tag is text";
  // Empty text has no height either, unlike the empty last line after a newline, which still
  // counts as a line.
  EXPECT_EQ(layout.Measure("", 20.0f), glm::vec2(0.0f));
  EXPECT_NEAR(plain.y, 20.0f, 1e-4f) << "one line is as tall as the size";
  EXPECT_NEAR(layout.Measure("a rare egg", 40.0f).x, plain.x * 2.0f, 0.5f) << "width scales with size";
}

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndWrapAtSpaces) {
  TextLayout layout(*font_);
  const float size = 20.0f;
  // LineAdvance is given at the bake size and has to be scaled to the requested one. A text of n
  // lines is n - 1 advances plus one size tall, so three lines at size 20 measure 2 * line + 20.
  const float line = font_->LineAdvance() * size / font_->BakeSize();
  const glm::vec2 one_two = layout.Measure("one two", size);

  const glm::vec2 unwrapped = layout.Measure("one two three", size);
  EXPECT_NEAR(unwrapped.y, size, 1e-4f);
  // One unit more than "one two" leaves no room for the third word, so the break falls at the
  // second space.
  const glm::vec2 wrapped = layout.Measure("one two three", size, one_two.x + 1.0f);
  EXPECT_NEAR(wrapped.y, line + size, 1e-3f) << "two lines";
  EXPECT_NEAR(wrapped.x, one_two.x, 1e-3f) << "the space at the break is dropped";

  EXPECT_NEAR(layout.Measure("one\ntwo\n", size).y, 2 * line + size, 1e-3f) << "three lines, the last empty";

  // A word wider than the line is cut between letters rather than overflowing.
  const float narrow = layout.Measure("abc", size).x;
  // The limit is exactly as wide as "abc", so the twelve letters fall into four lines of three,
  // which gives 3 * line + size.
  const glm::vec2 cut = layout.Measure("abcabcabcabc", size, narrow);
  EXPECT_LE(cut.x, narrow + 0.01f);
  EXPECT_NEAR(cut.y, 3 * line + size, 1e-3f);
}

TEST_F(TextLayoutTest, LayoutAlignsInTheRectAndCarriesSpanColours) {
  TextLayout layout(*font_);
  UiText text;
  // The rect is x, y, width and height: it spans x 100 to 400 and y 50 to 130, with its centre at
  // (250, 90).
  text.rect = {100, 50, 300, 80};
  text.size = 24.0f;
  text.text = "Egg <color=red>hatched</color>";
  text.color = {1, 1, 1, 1};

  struct Case {
    HAlign h;
    VAlign v;
  } cases[] = {{HAlign::Left, VAlign::Top}, {HAlign::Center, VAlign::Middle}, {HAlign::Right, VAlign::Bottom}};
  for (const Case& c : cases) {
    text.hAlign = c.h;
    text.vAlign = c.v;
    std::vector<GlyphQuad> quads;
    const glm::vec2 size = layout.Layout(text, quads);
    // "Egg" gives three quads and "hatched" seven; the space and the tags give none.
    ASSERT_EQ(quads.size(), 10u) << "one quad per visible letter";
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const GlyphQuad& q : quads) {
      left = std::min(left, q.rect.x);
      right = std::max(right, q.rect.x + q.rect.z);
      top = std::min(top, q.rect.y);
      bottom = std::max(bottom, q.rect.y + q.rect.w);
    }
    // Glyph quads carry a few pixels of distance-field margin, so compare centres with slack.
    const float expected_x = c.h == HAlign::Left ? 100 + size.x / 2 : c.h == HAlign::Center ? 250 : 400 - size.x / 2;
    // Top-aligned text starts at 50, so its centre lies half its height below that; bottom-aligned
    // text ends at 130, so its centre lies half its height above.
    const float expected_y = c.v == VAlign::Top ? 50 + size.y / 2 : c.v == VAlign::Middle ? 90 : 130 - size.y / 2;
    EXPECT_NEAR((left + right) / 2, expected_x, 4.0f);
    EXPECT_NEAR((top + bottom) / 2, expected_y, 6.0f);

    // The first quad is the E outside the tag and keeps the text's own colour; the last is the d
    // inside it and takes the tag's red.
    EXPECT_EQ(quads.front().color, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(quads.back().color, glm::vec4(1, 0, 0, 1));
  }
}

TEST_F(TextLayoutTest, ShrinkFitsAWideLineToItsRectAndLeavesAShortOneAlone) {
  TextLayout layout(*font_);
  UiText text;
  text.size = 33.0f;
  text.shrink = true;
  text.text = "Body: Waddle Penguin 49% \u00b7 Fluffy Llama 51%";
  // Measured without a width limit, this is the width of the text on one line at size 33. The
  // first case offers 80% of it and must shrink; the second leaves 20 units spare.
  const float natural = layout.Measure(text.text, text.size).x;

  struct Case {
    float width;
    bool shrinks;
  } cases[] = {{natural * 0.8f, true}, {natural + 20.0f, false}};
  for (const Case& c : cases) {
    text.rect = {40, 10, c.width, 64};
    std::vector<GlyphQuad> quads;
    const glm::vec2 laid = layout.Layout(text, quads);
    ASSERT_FALSE(quads.empty());
    EXPECT_LE(laid.x, c.width + 0.5f) << c.width;
    if (c.shrinks) {
      // Together with the upper bound above, this lower bound rules out shrinking further than the
      // rect requires.
      EXPECT_NEAR(laid.x, c.width, 1.0f) << "as large as still fits";
    } else {
      EXPECT_FLOAT_EQ(laid.x, natural) << "a line that fits keeps its size";
    }
    // The ink stays inside the rect, give or take the distance-field margin of the end glyphs.
    float right = -1e9f;
    for (const GlyphQuad& q : quads) right = std::max(right, q.rect.x + q.rect.z);
    EXPECT_LE(right, 40 + c.width + 6.0f) << c.width;
  }
}

TEST_F(TextLayoutTest, MalformedUtf8LaysOutAsReplacementGlyphs) {
  TextLayout layout(*font_);
  UiText text;
  text.rect = {0, 0, 100, 30};
  text.text = "a\xFF\xC3";
  std::vector<GlyphQuad> quads;
  layout.Layout(text, quads);
  // Each of the two bad bytes becomes one replacement character, so with the a there are three
  // quads. The count must hold before quads[1] and quads[2] are read.
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[1].uv, font_->Glyph('?').uv);
  EXPECT_EQ(quads[2].uv, font_->Glyph('?').uv);
}

}  // namespace
