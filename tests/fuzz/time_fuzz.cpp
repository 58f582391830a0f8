// "Time": any text gives no answer or a finite number of seconds; an instant the game wrote reads
// back as no time elapsed at that instant, whatever the time zone.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/farm/animal_save_system.h"
#include "game/farm/float_format.h"
#include "tests/fuzz/fuzz_farm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using game::AnimalSaveSystem;
  using TimePoint = engine::WallClock::TimePoint;
  // 2024-05-01 12:00:00 UTC.
  const TimePoint now{std::chrono::seconds(1714564800)};
  const std::string_view text = fuzz::AsText(data, size);
  for (int offset : {0, 7200, -36000, 50400}) {
    if (const auto seconds = AnimalSaveSystem::ElapsedSeconds(text, now, offset))
      FUZZ_CHECK(std::isfinite(*seconds), "elapsed seconds are not finite");
  }

  // The first eight bytes as whole seconds from 1970 up to 2261, the years the game runs in.
  if (size >= 8) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    const std::int64_t maxSeconds = 9'183'110'400;  // 2261-01-01
    const TimePoint at{std::chrono::seconds(static_cast<std::int64_t>(raw % static_cast<std::uint64_t>(maxSeconds)))};
    const std::string stored = game::FormatInt(AnimalSaveSystem::EncodeTime(at));
    const auto elapsed = AnimalSaveSystem::ElapsedSeconds(stored, at, static_cast<int>(raw >> 48) % 50400);
    FUZZ_CHECK(elapsed.has_value() && *elapsed == 0.0, "a written instant does not read back as now");
    const auto later = AnimalSaveSystem::ElapsedSeconds(stored, at + std::chrono::seconds(90), 0);
    FUZZ_CHECK(later.has_value() && *later == 90.0, "ninety seconds later is not ninety seconds");
  }
  return 0;
}
