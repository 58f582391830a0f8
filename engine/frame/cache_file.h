#pragma once

// Files the game can always rebuild (compiled shader programs, the baked font atlas), kept in the
// data folder so a start need not make them again. A cache file is a small header and a payload:
//
//   magic (8 bytes) | key (u64) | payload size (u64) | payload hash (u64) | payload
//
// The key says what the payload was made from (a hash of its inputs): a different key is a stale
// file, made by other inputs, and is simply made again. A file whose size or hash does not match is
// damaged. Either way the caller builds the thing afresh and writes the file anew; a cache can cost
// a rebuild, never a wrong result. Writes go to a temporary file renamed over the old one, so a
// reader sees the old file or the new one, never half of one.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

// FNV-1a, 64 bits: cheap, and plenty to tell inputs apart and to notice damage.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = 14695981039346656037ull);
inline std::uint64_t HashText(std::string_view text, std::uint64_t seed = 14695981039346656037ull) {
  return HashBytes(text.data(), text.size(), seed);
}

enum class CacheRead { kHit, kMissing, kStale, kDamaged };

// Reads `file` into `payload` when its magic and key match and its payload is whole. `magic` is at
// most 8 characters.
CacheRead ReadCacheFile(const std::filesystem::path& file, std::string_view magic, std::uint64_t key,
                        std::vector<std::uint8_t>& payload);

// Writes `payload` under `key` (the folder is made if missing). False with `error` set when the
// folder or the file cannot be written (read-only, full disk); the old file, if any, stays as it was.
bool WriteCacheFile(const std::filesystem::path& file, std::string_view magic, std::uint64_t key,
                    std::span<const std::uint8_t> payload, std::string& error);

// Little-endian building and reading of payloads.
class CacheWriter {
 public:
  void U32(std::uint32_t v) { Raw(&v, sizeof v); }
  void I32(std::int32_t v) { Raw(&v, sizeof v); }
  void F32(float v) { Raw(&v, sizeof v); }
  void Raw(const void* data, std::size_t size);
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class CacheReader {
 public:
  explicit CacheReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Each read fails (and every later one with it) when fewer bytes remain than asked for.
  bool U32(std::uint32_t& v) { return Raw(&v, sizeof v); }
  bool I32(std::int32_t& v) { return Raw(&v, sizeof v); }
  bool F32(float& v) { return Raw(&v, sizeof v); }
  bool Raw(void* out, std::size_t size);
  std::size_t Remaining() const { return ok_ ? bytes_.size() - at_ : 0; }
  bool ok() const { return ok_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace engine::render
