#include "game/farm/float_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace game {

namespace {

constexpr int kSignificant = 7;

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
  // Zero of either sign is "0": a position that passed through -0 must not read "-0" in the save.
  if (value == 0.0f) return "0";
  if (!std::isfinite(value)) {
    std::array<char, 16> buffer{};
    auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), ec == std::errc() ? ptr : buffer.data());
  }
  // The exact decimal digits of the float (a float has at most 112 significant ones), rounded here
  // to 7 with a tie going away from zero. to_chars' own rounding would send a tie to the even digit
  // (1.0078125 -> 1.007812), which the save's format does not.
  constexpr int kExact = 120;
  std::array<char, kExact + 16> buffer{};
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                 std::chars_format::scientific, kExact);
  if (ec != std::errc()) return "0";
  // buffer: d.ddd...e[+-]xx
  char digits[kSignificant + 1];
  digits[0] = buffer[0];
  for (int k = 1; k < kSignificant; ++k) digits[k] = buffer[static_cast<std::size_t>(k) + 1];
  const char* e = std::find(buffer.data(), ptr, 'e');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), ptr, exponent);
  if (buffer[static_cast<std::size_t>(kSignificant) + 1] >= '5') {
    int k = kSignificant - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {  // 9999999|5 -> 1000000, one decade up
      digits[0] = '1';
      ++exponent;
    }
  }
  int used = kSignificant;
  while (used > 1 && digits[used - 1] == '0') --used;

  std::string text;
  if (value < 0) text += '-';
  if (exponent < -4 || exponent >= kSignificant) {
    text += digits[0];
    if (used > 1) {
      text += '.';
      text.append(digits + 1, digits + used);
    }
    text += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  } else if (exponent >= 0) {
    text.append(digits, digits + std::max(used, exponent + 1));
    if (used > exponent + 1) text.insert(text.size() - static_cast<std::size_t>(used - exponent - 1), 1, '.');
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text.append(digits, digits + used);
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
