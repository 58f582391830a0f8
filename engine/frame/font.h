#pragma once

// A TrueType font baked once into a signed-distance glyph atlas, so one atlas draws crisp text at
// any size. Headless: this is CPU data; the device uploads the atlas.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

// One glyph in atlas pixels ("bake" units: a font size of BakeSize()).
struct GlyphInfo {
  float advance = 0.0f;
  // The glyph's quad relative to the pen on the baseline, y down: x0, y0, x1, y1. Empty for blanks.
  glm::vec4 box{0.0f};
  glm::vec4 uv{0.0f};  // u0, v0, u1, v1 in the atlas, v0 at the top
  bool visible = false;
};

class Font {
 public:
  // Reads `file` and bakes its atlas. Null, with a "render: ..." log line, if the file is missing or
  // is not a font.
  //
  // With a `cacheFolder`, the baked atlas and metrics are kept there in kCacheFile (see
  // cache_file.h), keyed by a hash of the font file and of the baking parameters; a later load of
  // the same font reads them back instead of baking, and gets the very same atlas. A stale or
  // damaged cache is baked over (one log line when damaged); a cache that cannot be written is
  // logged and the font works as baked.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file, const std::filesystem::path& cacheFolder = {});
  // The game's round face, falling back to a plain sans if that is not installed; null and logged
  // if neither loads.
  static std::unique_ptr<Font> LoadDefault(const std::filesystem::path& cacheFolder = {});

  static constexpr const char* kCacheFile = "font-atlas.bin";

  // Whether the atlas came from the cache (false: baked by this load).
  bool FromCache() const { return fromCache_; }

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Pixel size the atlas was baked at: ascender to descender.
  float BakeSize() const { return bakeSize_; }
  float Ascent() const { return ascent_; }          // bake units, above the baseline
  float LineAdvance() const { return lineAdvance_; }  // bake units, baseline to baseline

  // The glyph of `codepoint`; codepoints the atlas lacks draw as '?'.
  const GlyphInfo& Glyph(char32_t codepoint) const;
  // Extra advance between two neighbours, bake units (usually negative or zero).
  float Kerning(char32_t left, char32_t right) const;

  // One byte per texel, top row first: the distance field, 128 on the outline, more inside.
  int AtlasWidth() const { return atlasWidth_; }
  int AtlasHeight() const { return atlasHeight_; }
  const std::vector<std::uint8_t>& AtlasPixels() const { return atlas_; }
  // How far in atlas texels the distance field spans from the outline to 0 or 255.
  float DistanceRange() const { return distanceRange_; }

 private:
  struct Face;
  Font();
  void Bake();
  std::vector<std::uint8_t> Serialise() const;
  bool Deserialise(std::span<const std::uint8_t> payload);

  std::unique_ptr<Face> face_;
  std::vector<std::uint8_t> fileData_;
  float bakeSize_ = 0.0f;
  float ascent_ = 0.0f;
  float lineAdvance_ = 0.0f;
  float scale_ = 0.0f;
  float distanceRange_ = 0.0f;
  std::vector<GlyphInfo> glyphs_;          // index 0 is the fallback
  std::vector<std::uint16_t> lowGlyphs_;  // codepoint < 256 -> index into glyphs_
  std::vector<std::pair<char32_t, std::uint16_t>> highGlyphs_;  // sorted by codepoint
  std::vector<float> asciiKerning_;       // 95 x 95 for the printable ASCII pairs
  int atlasWidth_ = 0;
  int atlasHeight_ = 0;
  std::vector<std::uint8_t> atlas_;
  bool fromCache_ = false;
};

// Decodes one UTF-8 codepoint at `pos` and advances it; malformed bytes read as U+FFFD one byte at
// a time, so bad text never stalls or overruns.
char32_t NextCodepoint(std::string_view text, std::size_t& pos);

}  // namespace engine::render
