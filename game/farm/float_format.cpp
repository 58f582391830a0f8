#include "game/farm/float_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace game {

namespace {

template <typename T>
std::optional<T> ParseWhole(std::string_view text, auto... format) {
  if (text.empty()) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, format...);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatFloat(float value) {
  // to_chars is locale-free; its general form matches the save's except for the exponent letter.
  std::array<char, 32> buffer{};
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::general, 7);
  std::string text(buffer.data(), ec == std::errc() ? ptr : buffer.data());
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

std::string FormatInt(std::int64_t value) {
  std::array<char, 24> buffer{};
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), ec == std::errc() ? ptr : buffer.data());
}

std::optional<float> ParseFloat(std::string_view text) {
  // from_chars reads "inf" and "nan" too; no save ever holds them and they would poison positions.
  auto value = ParseWhole<float>(text, std::chars_format::general);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ParseInt(std::string_view text) { return ParseWhole<std::int32_t>(text); }

std::optional<std::int64_t> ParseInt64(std::string_view text) { return ParseWhole<std::int64_t>(text); }

}  // namespace game
