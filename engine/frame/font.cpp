/*
 * Turns a TrueType font into a distance-field atlas with glyph metrics and kerning, or restores
 * all of that from a cache file. Load reads the font and sets up face_ before it looks at the
 * cache, because Bake needs the face and so does Kerning for pairs outside its table, even after a
 * cache hit. Then either Deserialise fills the members, or Bake computes them and Serialise packs
 * them for the next start. Glyph and Kerning only read the finished tables. NextCodepoint shares
 * no state with the font.
 */
#include "engine/frame/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>

// Baking the distance fields is the slowest part of start-up, and in unoptimised (test) builds
// it dominates every test that needs text; the font code is optimised whatever the build.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O2")
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

#include "engine/frame/cache_file.h"
#include "engine/log/log.h"

namespace engine::render {

// stb_truetype keeps a pointer to the font bytes in info, so fileData_ must stay alive and unmoved
// for as long as the face is used.
struct Font::Face {
  stbtt_fontinfo info{};
};

namespace {

constexpr float kBakeSize = 40.0f;
constexpr int kPadding = 4;  // texels of distance field around each glyph
constexpr std::size_t kMaxBakeThreads = 4;
constexpr int kAtlasWidth = 1024;
constexpr char32_t kFirstAscii = 32;
constexpr char32_t kLastAscii = 126;
constexpr int kAsciiCount = static_cast<int>(kLastAscii - kFirstAscii + 1);

// Beyond printable ASCII and Latin-1: the punctuation and symbols a game's texts tend to use.
constexpr char32_t kExtraCodepoints[] = {
    0x2018, 0x2019, 0x201C, 0x201D, 0x2013, 0x2014, 0x2026, 0x2022, 0x20AC,
    0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x2665, 0x2713, 0x2714,
};

// Bake numbers glyphs in this order, so the first entry becomes index 0, the one lookups fall back
// to. CacheKey hashes the list as well, so even a reordering makes older caches stale.
std::vector<char32_t> WantedCodepoints() {
  std::vector<char32_t> wanted;
  wanted.push_back('?');  // the fallback comes first
  for (char32_t c = kFirstAscii; c <= kLastAscii; ++c) {
    if (c != '?') wanted.push_back(c);
  }
  for (char32_t c = 0xA0; c <= 0xFF; ++c) wanted.push_back(c);
  for (char32_t c : kExtraCodepoints) wanted.push_back(c);
  return wanted;
}

// Raised whenever the baking or the cache's layout changes, so older caches read as stale.
constexpr std::uint32_t kCacheVersion = 1;
constexpr const char* kCacheMagic = "PLFONT";
// Atlases are a few hundred kilobytes; anything far larger is not one of ours.
constexpr std::int32_t kMaxAtlasHeight = 8192;

// What a baked atlas depends on: the font's bytes, the baking parameters and the glyphs wanted.
std::uint64_t CacheKey(const std::vector<std::uint8_t>& fontData) {
  // Each hash seeds the next, so a change in any one input changes the final key.
  std::uint64_t key = HashBytes(fontData.data(), fontData.size());
  const float size = kBakeSize;
  const std::int32_t parameters[] = {static_cast<std::int32_t>(kCacheVersion), kPadding, kAtlasWidth};
  key = HashBytes(&size, sizeof size, key);
  key = HashBytes(parameters, sizeof parameters, key);
  const std::vector<char32_t> wanted = WantedCodepoints();
  return HashBytes(wanted.data(), wanted.size() * sizeof(char32_t), key);
}

bool ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& data) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return false;
  }
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file counts as unreadable, so the font parser is never given a null or empty buffer.
  return !data.empty();
}

}  // namespace

Font::Font() : face_(std::make_unique<Face>()) {}
// Defined here because unique_ptr can only delete Face where its full definition is known.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, const std::filesystem::path& cacheFolder) {
  std::unique_ptr<Font> font(new Font());
  if (!ReadFile(file, font->fileData_)) {
    LogError("render", "cannot read font " + file.string());
    return nullptr;
  }
  stbtt_fontinfo& info = font->face_->info;
  const int offset = stbtt_GetFontOffsetForIndex(font->fileData_.data(), 0);
  if (offset < 0 || stbtt_InitFont(&info, font->fileData_.data(), offset) == 0) {
    LogError("render", file.string() + " is not a TrueType font");
    return nullptr;
  }
  if (cacheFolder.empty()) {
    font->Bake();
    return font;
  }

  const std::filesystem::path cache = cacheFolder / kCacheFile;
  const std::uint64_t key = CacheKey(font->fileData_);
  std::vector<std::uint8_t> payload;
  CacheRead read = ReadCacheFile(cache, kCacheMagic, key, payload);
  if (read == CacheRead::kHit) {
    // A payload can pass the hash and still fail the range checks, leaving members half filled.
    // Bake sets each of them again, so nothing of the failed attempt remains.
    if (font->Deserialise(payload)) {
      font->fromCache_ = true;
      return font;
    }
    read = CacheRead::kDamaged;
  }
  if (read == CacheRead::kDamaged) LogWarning("render", "the font cache " + cache.string() + " is damaged; baking the font again");
  font->Bake();
  std::string error;
  if (!WriteCacheFile(cache, kCacheMagic, key, font->Serialise(), error)) {
    LogWarning("render", "cannot keep the font cache: " + error);
  }
  return font;
}

void Font::Bake() {
  stbtt_fontinfo& info = face_->info;
  glyphs_.clear();
  highGlyphs_.clear();
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  scale_ = stbtt_ScaleForPixelHeight(&info, kBakeSize);
  bakeSize_ = kBakeSize;
  ascent_ = static_cast<float>(ascent) * scale_;
  // Descent is negative below the baseline, so subtracting it adds. With ascent 800, descent -200
  // and gap 90, the scale is 40 / 1000 = 0.04, the ascent 32 and the line advance 43.6.
  lineAdvance_ = static_cast<float>(ascent - descent + gap) * scale_;
  distanceRange_ = static_cast<float>(kPadding);

  // Render each glyph's distance field, then shelf-pack them tallest first.
  struct Baked {
    char32_t codepoint;
    unsigned char* bitmap;
    int w, h, xoff, yoff;
    int x = 0, y = 0;
  };
  std::vector<Baked> baked;
  std::vector<int> glyphIndex;
  const std::vector<char32_t> wanted = WantedCodepoints();
  for (char32_t cp : wanted) {
    const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    // Glyph 0 is the font's own "missing" shape, so such codepoints are left out and later draw as
    // '?'. The '?' itself is kept even when missing, which guarantees that glyphs_[0] exists.
    if (glyph == 0 && cp != '?') {
      continue;
    }
    baked.push_back(Baked{cp, nullptr, 0, 0, 0, 0});
    glyphIndex.push_back(glyph);
  }
  // Each glyph's field is its own work on the read-only font data: a few threads share them out
  // (a first start waits for this), and the atlas comes out the same however they are shared.
  const auto bakeEvery = [&](std::size_t first, std::size_t step) {
    // Threads step through the list: with four workers, the second takes 1, 5, 9 and so on. No
    // entry is shared, so no lock is needed, but baked must not grow while they run.
    for (std::size_t i = first; i < baked.size(); i += step) {
      Baked& b = baked[i];
      // The field is 128 on the outline and changes by 128 / 4 = 32 per texel, so two texels
      // outside reads 64 and four reads 0. A glyph without an outline, such as the space, gives
      // null.
      b.bitmap = stbtt_GetGlyphSDF(&info, scale_, glyphIndex[i], kPadding, 128,
                                   128.0f / static_cast<float>(kPadding), &b.w, &b.h, &b.xoff, &b.yoff);
    }
  };
  // hardware_concurrency may return 0 when it cannot tell; the clamp turns that into one worker.
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxBakeThreads);
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < workers; ++t) helpers.emplace_back(bakeEvery, t, workers);
  // The calling thread does share 0 itself. The joins must come before anything below reads a
  // bitmap or a size.
  bakeEvery(0, workers);
  for (std::thread& helper : helpers) helper.join();

  std::vector<std::size_t> order(baked.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices rather than baked itself, so glyph numbering keeps the wanted order. Being
  // stable, it places glyphs of equal height the same way on each run.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return baked[a].h > baked[b].h; });
  int pen_x = 1, pen_y = 1, shelf_h = 0;
  for (std::size_t i : order) {
    Baked& b = baked[i];
    if (b.bitmap == nullptr) continue;
    // One empty texel stays around each glyph so that filtering does not pick up a neighbour. A
    // 30-wide glyph at pen 1000 would need 1031 texels, so it opens a new shelf below the tallest
    // glyph of this one.
    if (pen_x + b.w + 1 > kAtlasWidth) {
      pen_x = 1;
      pen_y += shelf_h + 1;
      shelf_h = 0;
    }
    b.x = pen_x;
    b.y = pen_y;
    pen_x += b.w + 1;
    shelf_h = std::max(shelf_h, b.h);
  }
  atlasWidth_ = kAtlasWidth;
  // Adds the bottom margin, then rounds up to a multiple of 4: pen_y 301 with a shelf of 20 gives
  // 322, which becomes 324.
  atlasHeight_ = (pen_y + shelf_h + 1 + 3) / 4 * 4;
  atlas_.assign(static_cast<std::size_t>(atlasWidth_) * static_cast<std::size_t>(atlasHeight_), 0);

  const float inv_w = 1.0f / static_cast<float>(atlasWidth_);
  const float inv_h = 1.0f / static_cast<float>(atlasHeight_);
  // Slots that no glyph claims, such as control codes, stay 0 and so draw as '?'.
  lowGlyphs_.assign(256, 0);
  for (const Baked& b : baked) {
    GlyphInfo g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, stbtt_FindGlyphIndex(&info, static_cast<int>(b.codepoint)), &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale_;
    if (b.bitmap != nullptr) {
      for (int row = 0; row < b.h; ++row) {
        // The bitmap's rows are b.w bytes apart but the atlas's are atlasWidth_ apart, so the copy
        // goes row by row.
        std::copy_n(b.bitmap + static_cast<std::ptrdiff_t>(row) * b.w, b.w,
                    atlas_.begin() + static_cast<std::ptrdiff_t>(b.y + row) * atlasWidth_ + b.x);
      }
      stbtt_FreeSDF(b.bitmap, nullptr);
      // The bitmap includes the padding, so box and uv both cover the field's margin and stay
      // matched texel for texel.
      g.box = {static_cast<float>(b.xoff), static_cast<float>(b.yoff), static_cast<float>(b.xoff + b.w),
               static_cast<float>(b.yoff + b.h)};
      g.uv = {static_cast<float>(b.x) * inv_w, static_cast<float>(b.y) * inv_h,
              static_cast<float>(b.x + b.w) * inv_w, static_cast<float>(b.y + b.h) * inv_h};
      g.visible = true;
    }
    const auto index = static_cast<std::uint16_t>(glyphs_.size());
    glyphs_.push_back(g);
    if (b.codepoint < 256) {
      lowGlyphs_[b.codepoint] = index;
    } else {
      highGlyphs_.emplace_back(b.codepoint, index);
    }
  }
  // The extra codepoints are not listed in order (0x201D comes before 0x2013), and Glyph's binary
  // search needs them sorted.
  std::sort(highGlyphs_.begin(), highGlyphs_.end());

  // Kerning lookups walk the font's tables; printable ASCII pairs are nearly all a game draws, so
  // those are read once here.
  asciiKerning_.assign(static_cast<std::size_t>(kAsciiCount * kAsciiCount), 0.0f);
  for (int a = 0; a < kAsciiCount; ++a) {
    for (int b = 0; b < kAsciiCount; ++b) {
      // The row is the left character and the column the right: 'A' then 'V' is 33 * 95 + 54 =
      // 3189.
      asciiKerning_[static_cast<std::size_t>(a * kAsciiCount + b)] =
          static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(kFirstAscii) + a,
                                                           static_cast<int>(kFirstAscii) + b)) *
          scale_;
    }
  }
}

// Deserialise reads these fields back in exactly this order, so the two must change together. Only
// the two glyph lists that vary in length carry a count; the 256 low slots and the kerning table
// have fixed sizes.
std::vector<std::uint8_t> Font::Serialise() const {
  CacheWriter out;
  for (float v : {bakeSize_, ascent_, lineAdvance_, scale_, distanceRange_}) out.F32(v);
  out.U32(static_cast<std::uint32_t>(glyphs_.size()));
  for (const GlyphInfo& g : glyphs_) {
    out.F32(g.advance);
    for (int i = 0; i < 4; ++i) out.F32(g.box[i]);
    for (int i = 0; i < 4; ++i) out.F32(g.uv[i]);
    out.U32(g.visible ? 1 : 0);
  }
  for (std::uint16_t index : lowGlyphs_) out.U32(index);
  out.U32(static_cast<std::uint32_t>(highGlyphs_.size()));
  for (const auto& [codepoint, index] : highGlyphs_) {
    out.U32(static_cast<std::uint32_t>(codepoint));
    out.U32(index);
  }
  for (float k : asciiKerning_) out.F32(k);
  out.I32(atlasWidth_);
  out.I32(atlasHeight_);
  out.Raw(atlas_.data(), atlas_.size());
  // bytes() returns a reference, so without the move the whole buffer, atlas included, would be
  // copied.
  return std::move(out.bytes());
}

bool Font::Deserialise(std::span<const std::uint8_t> payload) {
  CacheReader in(payload);
  // Results are ignored here and in the loops below because a failed read makes all later ones
  // fail, and a later check catches that.
  for (float* v : {&bakeSize_, &ascent_, &lineAdvance_, &scale_, &distanceRange_}) in.F32(*v);
  // A glyph record is ten 4-byte values, hence the 40: with 4000 bytes left, a count above 100 is
  // refused. Zero is refused because glyphs_[0] must exist.
  std::uint32_t count = 0;
  // Every count is checked against the bytes left before it sizes anything.
  if (!in.U32(count) || count == 0 || count > in.Remaining() / 40) return false;
  glyphs_.resize(count);
  for (GlyphInfo& g : glyphs_) {
    std::uint32_t visible = 0;
    in.F32(g.advance);
    for (int i = 0; i < 4; ++i) in.F32(g.box[i]);
    for (int i = 0; i < 4; ++i) in.F32(g.uv[i]);
    in.U32(visible);
    g.visible = visible != 0;
  }
  lowGlyphs_.assign(256, 0);
  for (std::uint16_t& index : lowGlyphs_) {
    std::uint32_t v = 0;
    in.U32(v);
    // Glyph indexes without a bounds check, so each stored index must name a loaded glyph.
    if (v >= count) return false;
    index = static_cast<std::uint16_t>(v);
  }
  std::uint32_t high = 0;
  if (!in.U32(high) || high > in.Remaining() / 8) return false;
  highGlyphs_.resize(high);
  for (auto& [codepoint, index] : highGlyphs_) {
    std::uint32_t cp = 0, v = 0;
    in.U32(cp);
    in.U32(v);
    if (v >= count) return false;
    codepoint = cp;
    index = static_cast<std::uint16_t>(v);
  }
  // Unsorted entries would make Glyph's binary search miss codepoints that are present.
  if (!std::is_sorted(highGlyphs_.begin(), highGlyphs_.end())) return false;
  asciiKerning_.assign(static_cast<std::size_t>(kAsciiCount * kAsciiCount), 0.0f);
  for (float& k : asciiKerning_) in.F32(k);
  std::int32_t w = 0, h = 0;
  if (!in.I32(w) || !in.I32(h) || w != kAtlasWidth || h <= 0 || h > kMaxAtlasHeight) return false;
  const std::size_t texels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // The atlas must be exactly what remains. After a failed read Remaining() is 0, which never
  // equals texels, since that is at least 1024.
  if (in.Remaining() != texels) return false;
  atlasWidth_ = w;
  atlasHeight_ = h;
  atlas_.resize(texels);
  // Written as "greater than zero" so that a NaN is refused as well.
  return in.Raw(atlas_.data(), texels) && bakeSize_ > 0.0f && scale_ > 0.0f;
}

std::unique_ptr<Font> Font::LoadDefault(const std::filesystem::path& cacheFolder) {
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  for (const char* path : kCandidates) {
    // Skips a face that is not installed without the error line Load would write. One that exists
    // but fails to load is logged there, and the next is tried.
    if (std::filesystem::exists(path)) {
      if (std::unique_ptr<Font> font = Load(path, cacheFolder)) {
        return font;
      }
    }
  }
  LogError("render", "no font found (tried Comfortaa Bold and DejaVu Sans); texts will not be drawn");
  return nullptr;
}

// Returns a reference into glyphs_, so it must not outlive the font. There is an answer for any
// codepoint, down to the fallback at index 0.
const GlyphInfo& Font::Glyph(char32_t codepoint) const {
  if (codepoint < 256) {
    return glyphs_[lowGlyphs_[codepoint]];
  }
  const auto it = std::lower_bound(highGlyphs_.begin(), highGlyphs_.end(), codepoint,
                                   [](const auto& entry, char32_t cp) { return entry.first < cp; });
  if (it != highGlyphs_.end() && it->first == codepoint) {
    return glyphs_[it->second];
  }
  return glyphs_[0];
}

float Font::Kerning(char32_t left, char32_t right) const {
  if (left >= kFirstAscii && left <= kLastAscii && right >= kFirstAscii && right <= kLastAscii) {
    return asciiKerning_[static_cast<std::size_t>(static_cast<int>(left - kFirstAscii) * kAsciiCount +
                                                   static_cast<int>(right - kFirstAscii))];
  }
  // Zero and line breaks are not neighbours that kern, so they never reach the font's tables.
  if (left == 0 || right == 0 || left == '\n' || right == '\n') {
    return 0.0f;
  }
  // Uses the same scale as the table built in Bake, so both paths return bake units.
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left),
                                                          static_cast<int>(right))) *
         scale_;
}

// The caller must keep pos below text.size(), because the lead byte is read unchecked. Each call
// moves pos by at least one, so a loop over the text ends.
char32_t NextCodepoint(std::string_view text, std::size_t& pos) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    // A continuation byte with no lead before it, or a byte from 0xF8 up, which starts no valid
    // sequence.
    ++pos;
    return kReplacement;
  }
  // pos + extra is the index of the last byte needed: a three-byte lead at 5 in a 7-byte text
  // needs index 7, which is past the end.
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {  // cut off at the end
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      // Steps over the lead only, so the byte that broke the sequence is decoded by itself next:
      // 0xC3 followed by 'A' gives U+FFFD, then 'A'.
      ++pos;
      return kReplacement;
    }
    // Each continuation byte adds six bits: 0xE2 0x82 0xAC goes 0x2, 0x82, 0x20AC, the euro sign.
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms and surrogates are as malformed as a stray byte.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // 0xC0 0x80 decodes to 0, below the two-byte minimum of 0x80, and 0xED 0xA0 0x80 decodes to the
  // surrogate 0xD800; both are refused.
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace engine::render
