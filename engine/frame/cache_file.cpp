/*
 * Frames a payload with a 32-byte header and checks that header on the way back, so a caller gets
 * the bytes that were written or a reason to rebuild. ReadCacheFile tests magic, key, length and
 * hash in that order, and hands out bytes only with kHit. WriteCacheFile builds the same header,
 * fills a temporary file and renames it into place. CacheWriter and CacheReader copy raw values
 * with no type marks, so reads must repeat the writes in the same order and widths.
 */
#include "engine/frame/cache_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace engine::render {
namespace {

constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kHeaderSize = kMagicSize + 3 * sizeof(std::uint64_t);

// Pads with zeros, so a short magic still compares over all eight bytes: "PLFONT" becomes six
// letters and two zeros.
void Magic(std::string_view magic, char out[kMagicSize]) {
  std::memset(out, 0, kMagicSize);
  std::memcpy(out, magic.data(), std::min(magic.size(), kMagicSize));
}

}  // namespace

// The seed is the running state: passing one result as the next seed hashes both blocks as if
// joined. Size 0 returns the seed unchanged.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint64_t hash = seed;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

CacheRead ReadCacheFile(const std::filesystem::path& file, std::string_view magic, std::uint64_t key,
                        std::vector<std::uint8_t>& payload) {
  payload.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return CacheRead::kMissing;
  char header[kHeaderSize];
  if (!in.read(header, kHeaderSize)) return CacheRead::kDamaged;
  char expected[kMagicSize];
  Magic(magic, expected);
  if (std::memcmp(header, expected, kMagicSize) != 0) return CacheRead::kDamaged;
  std::uint64_t fileKey = 0, size = 0, hash = 0;
  std::memcpy(&fileKey, header + kMagicSize, sizeof fileKey);
  std::memcpy(&size, header + kMagicSize + 8, sizeof size);
  std::memcpy(&hash, header + kMagicSize + 16, sizeof hash);
  // Tested before size and hash, so a file made from other inputs reads as stale even if its
  // payload is broken too.
  if (fileKey != key) return CacheRead::kStale;
  // The size is checked against the file before anything that large is allocated.
  std::error_code ec;
  const std::uintmax_t total = std::filesystem::file_size(file, ec);
  // The match is exact: a 100-byte payload needs a 132-byte file, so both a cut-off file and one
  // with extra bytes are refused.
  if (ec || total != kHeaderSize + size) return CacheRead::kDamaged;
  payload.resize(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(size)) ||
      HashBytes(payload.data(), payload.size()) != hash) {
    payload.clear();
    return CacheRead::kDamaged;
  }
  return CacheRead::kHit;
}

bool WriteCacheFile(const std::filesystem::path& file, std::string_view magic, std::uint64_t key,
                    std::span<const std::uint8_t> payload, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot make " + file.parent_path().string() + " (" + ec.message() + ")";
    return false;
  }
  char header[kHeaderSize];
  Magic(magic, header);
  const std::uint64_t size = payload.size(), hash = HashBytes(payload.data(), payload.size());
  std::memcpy(header + kMagicSize, &key, sizeof key);
  std::memcpy(header + kMagicSize + 8, &size, sizeof size);
  std::memcpy(header + kMagicSize + 16, &hash, sizeof hash);

  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(header, kHeaderSize);
      out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
      // Flushing here brings a full disk to light in the check below; left to the destructor, the
      // failure would go unseen.
      out.flush();
    }
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, ec);
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // A second error code, so the clean-up cannot overwrite the reason reported below.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    error = "cannot rename " + temporary.string() + " to " + file.filename().string() + " (" + ec.message() + ")";
    return false;
  }
  return true;
}

void CacheWriter::Raw(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
}

bool CacheReader::Raw(void* out, std::size_t size) {
  // at_ never passes the end, so the subtraction cannot wrap, as at_ + size could for a huge size.
  if (!ok_ || bytes_.size() - at_ < size) {
    ok_ = false;
    return false;
  }
  std::memcpy(out, bytes_.data() + at_, size);
  at_ += size;
  return true;
}

}  // namespace engine::render
