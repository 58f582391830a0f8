#pragma once
// The text forms of numbers in the farm save. They never depend on the user's locale: a save written
// under a locale with a decimal comma must read back the same positions and timers under any other.
//
// Floats: general format with at most 7 significant digits, exponent form outside the fixed-point
// range with at least two exponent digits (42.5, -0.01666667, 1E-05, 1.234568E+07). The seven digits
// are the float's exact value rounded half away from zero (1.0078125 -> 1.007813); zero of either
// sign is "0". Integers: plain decimal with a leading '-' when negative.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

std::string FormatFloat(float value);
std::string FormatInt(std::int64_t value);

// The whole text must be the number: no spaces, no '+' sign, nothing after it. Absent otherwise.
std::optional<float> ParseFloat(std::string_view text);
std::optional<std::int32_t> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace game
