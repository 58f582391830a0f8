// The save's number texts: whatever the bytes, parsing either refuses or gives a finite number whose
// text settles after one save; and any finite float's text reads back within its seven
// digits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/farm/float_format.h"
#include "tests/fuzz/fuzz_farm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);

  if (const auto value = game::ParseFloat(text)) {
    FUZZ_CHECK(std::isfinite(*value), "ParseFloat gave a number that is not finite");
    const std::string formatted = game::FormatFloat(*value);
    const auto again = game::ParseFloat(formatted);
    FUZZ_CHECK(again.has_value(), "a parsed float's text does not parse");
    // Seven digits are fewer than a float needs, so the first save may move a value by a step;
    // from then on every save writes the same text.
    const std::string second = game::FormatFloat(*again);
    const auto third = game::ParseFloat(second);
    FUZZ_CHECK(third.has_value() && game::FormatFloat(*third) == second, "a float's text keeps changing on every save");
  }
  if (const auto value = game::ParseInt(text)) {
    FUZZ_CHECK(game::ParseInt(game::FormatInt(*value)) == value, "an int does not read back from its text");
  }
  if (const auto value = game::ParseInt64(text)) {
    FUZZ_CHECK(game::ParseInt64(game::FormatInt(*value)) == value, "an int64 does not read back from its text");
  }

  // The first four bytes as a float's bits: what a save could be asked to write.
  if (size >= 4) {
    float bits = 0.0f;
    std::memcpy(&bits, data, sizeof bits);
    const std::string formatted = game::FormatFloat(bits);
    if (std::isfinite(bits)) {
      const auto back = game::ParseFloat(formatted);
      FUZZ_CHECK(back.has_value(), "a finite float's text does not parse");
      // Seven significant digits: within half a unit of the seventh, plus the float step the
      // reading rounds to.
      const double magnitude = std::fabs(static_cast<double>(bits));
      const double error = std::fabs(static_cast<double>(*back) - static_cast<double>(bits));
      const double seventh = magnitude == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(magnitude)) - 6.0);
      const double step = std::fabs(static_cast<double>(std::nextafter(std::fabs(*back), HUGE_VALF)) -
                                    static_cast<double>(std::fabs(*back)));
      const double allowed = 0.5 * seventh + step;
      FUZZ_CHECK(error <= allowed, "a float's text reads back too far from it");
    }
  }
  return 0;
}
