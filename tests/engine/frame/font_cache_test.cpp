// The baked font kept in a cache folder: a later load reads back exactly what was baked, and a
// cache that is stale, damaged or cannot be written costs a bake, never a wrong atlas.
#include "engine/frame/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/frame/cache_file.h"
#include "engine/log/log.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::render;

// Returns the first of the two candidate paths that exists, so with both installed the tests run
// on Comfortaa. With neither, the path comes back empty, and SetUp turns that into a skip.
fs::path InstalledFont() {
  for (const char* path : {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
    if (fs::exists(path)) return path;
  return {};
}

// Reads the file whole and unconverted. One that cannot be opened yields an empty vector, not an
// error.
std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters when the new contents are shorter than the old, as in the cut-short case. The
// stream is a temporary, so it is flushed and closed by the end of the statement, before any later
// load reads the file.
void Put(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
}

// Everything text layout and the device read from a font.
void ExpectSameFont(const Font& a, const Font& b) {
  // Floats are compared exactly, not within a tolerance, because a cached font has to carry the
  // very values that were baked.
  EXPECT_EQ(a.BakeSize(), b.BakeSize());
  EXPECT_EQ(a.Ascent(), b.Ascent());
  EXPECT_EQ(a.LineAdvance(), b.LineAdvance());
  EXPECT_EQ(a.DistanceRange(), b.DistanceRange());
  ASSERT_EQ(a.AtlasWidth(), b.AtlasWidth());
  ASSERT_EQ(a.AtlasHeight(), b.AtlasHeight());
  // Compared inside EXPECT_TRUE so that a mismatch prints one short message instead of both
  // atlases.
  EXPECT_TRUE(a.AtlasPixels() == b.AtlasPixels()) << "the atlases differ";
  // Mixes plain letters, a space and characters well outside ASCII. Whatever Glyph answers for a
  // character the font lacks has to agree as well.
  for (char32_t c : {U'?', U'A', U'g', U' ', U'\u00e9', U'\u20ac', U'\u2665', U'\u4e00'}) {
    const GlyphInfo &x = a.Glyph(c), &y = b.Glyph(c);
    EXPECT_EQ(x.advance, y.advance) << static_cast<std::uint32_t>(c);
    EXPECT_EQ(x.box, y.box) << static_cast<std::uint32_t>(c);
    EXPECT_EQ(x.uv, y.uv) << static_cast<std::uint32_t>(c);
    EXPECT_EQ(x.visible, y.visible) << static_cast<std::uint32_t>(c);
  }
  EXPECT_EQ(a.Kerning('A', 'V'), b.Kerning('A', 'V'));
  EXPECT_EQ(a.Kerning(U'\u00c4', 'V'), b.Kerning(U'\u00c4', 'V'));
}

// Gives each test an empty cache folder and a reference font loaded without one. The process id in
// the folder name keeps test processes running at the same time out of each other's files.
class FontCache : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = InstalledFont();
    // Skipping here returns before folder_ is set. TearDown still runs, and removing an empty path
    // does nothing.
    if (font_.empty()) GTEST_SKIP() << "no font installed (Comfortaa or DejaVu Sans)";
    folder_ = fs::temp_directory_path() / ("font_cache_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    baked_ = Font::Load(font_);
    ASSERT_NE(baked_, nullptr);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path File() const { return folder_ / Font::kCacheFile; }

  fs::path font_, folder_;
  std::unique_ptr<Font> baked_;  // without a cache
};

TEST_F(FontCache, ASecondLoadReadsBackTheSameFont) {
  engine::LogCapture log;
  std::unique_ptr<Font> first = Font::Load(font_, folder_);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->FromCache());
  ASSERT_TRUE(fs::exists(File()));
  std::unique_ptr<Font> second = Font::Load(font_, folder_);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->FromCache());
  ExpectSameFont(*baked_, *first);
  ExpectSameFont(*baked_, *second);
  // The message is evaluated only when the check fails, and then there is at least one line, so
  // front() is valid.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename(), Font::kCacheFile) << "a temporary file was left behind";
}

TEST_F(FontCache, StaleOrDamagedCachesAreBakedOver) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    bool logged;  // a stale cache is expected after a font update; only damage is worth a line
  };
  // Byte 8 is where the stored key begins, the same offset the next test reads it from. Flipping
  // one bit there leaves a file that looks made for a different font, which is stale and not
  // damaged.
  const std::vector<Case> cases = {
      {"made from another font", [](std::vector<std::uint8_t>& b) { b[8] ^= 0x01; }, false},
      {"a byte of the atlas flipped", [](std::vector<std::uint8_t>& b) { b[b.size() - 100] ^= 0x40; }, true},
      {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }, true},
      {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); }, true},
      {"not ours", [](std::vector<std::uint8_t>& b) { b.assign(4096, 'x'); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting each round without a folder makes the next load bake and write a good file, so a
    // failed round cannot affect the one after it.
    fs::remove_all(folder_);
    ASSERT_NE(Font::Load(font_, folder_), nullptr);
    std::vector<std::uint8_t> bytes = Bytes(File());
    c.spoil(bytes);
    Put(File(), bytes);
    // Capture starts after the spoiling, so it holds only what loading the spoiled file logs.
    engine::LogCapture log;
    std::unique_ptr<Font> font = Font::Load(font_, folder_);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->FromCache());
    ExpectSameFont(*baked_, *font);
    // Checked in both directions: damage has to be reported, and a merely stale file must not be
    // called damaged.
    EXPECT_EQ(log.Contains("render: the font cache " + File().string() + " is damaged; baking the font again"),
              c.logged);
    std::unique_ptr<Font> again = Font::Load(font_, folder_);
    EXPECT_TRUE(again && again->FromCache()) << "the bake was written back";
  }
}

TEST_F(FontCache, AWellFormedFileWithNonsenseInsideIsRefused) {
  // Whole and under the right key, but the glyph table points past itself: only the parse can tell.
  ASSERT_NE(Font::Load(font_, folder_), nullptr);
  std::vector<std::uint8_t> payload;
  const std::vector<std::uint8_t> file = Bytes(File());
  std::uint64_t key = 0;
  // The key is taken from the file itself, so the test need not know how it is computed.
  std::memcpy(&key, file.data() + 8, sizeof key);
  ASSERT_EQ(ReadCacheFile(File(), "PLFONT", key, payload), CacheRead::kHit);
  const std::uint32_t huge = 0xFFFFFFu;
  // The count sits after five floats, at byte 20 of the payload, and now claims 16,777,215 glyphs.
  // Rewriting through WriteCacheFile, not patching the file in place, is what gets the bad count
  // past the checks that catch a flipped byte.
  std::memcpy(payload.data() + 5 * sizeof(float), &huge, sizeof huge);  // the glyph count
  std::string error;
  ASSERT_TRUE(WriteCacheFile(File(), "PLFONT", key, payload, error)) << error;
  engine::LogCapture log;
  std::unique_ptr<Font> font = Font::Load(font_, folder_);
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->FromCache());
  ExpectSameFont(*baked_, *font);
  EXPECT_TRUE(log.Contains("is damaged"));
}

TEST_F(FontCache, AFolderThatCannotBeWrittenStillGivesTheFont) {
  // A plain file where the folder should be: nothing can be made under it, whoever runs the test.
  fs::create_directories(folder_);
  Put(folder_ / "blocked", {1, 2, 3});
  engine::LogCapture log;
  std::unique_ptr<Font> font = Font::Load(font_, folder_ / "blocked" / "cache");
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->FromCache());
  ExpectSameFont(*baked_, *font);
  // On failure the log may hold no lines at all, so the message tests for that before taking the
  // first.
  EXPECT_TRUE(log.Contains("render: cannot keep the font cache: ")) << (log.Lines().empty() ? "" : log.Lines()[0]);
}

}  // namespace
