// "Eggs" (parent#parent#time left#rarity#nest, joined by "!") and "Time" read back through the store.
// The first byte is the number of nests on the farm (0-7); then the eggs text, a newline, and the
// time text (no newline: no "Time" key).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "engine/time/time.h"
#include "tests/fuzz/fuzz_farm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::Farm& farm = fuzz::TheFarm();
  static const bool clockSet = [] {
    // 2024-05-01 12:00:00 UTC, two hours east: the same instant for every input.
    engine::WallClock::SetManual(engine::WallClock::TimePoint(std::chrono::seconds(1714564800)), 7200);
    return true;
  }();
  (void)clockSet;

  const int nestCount = data[0] % 8;
  const std::string_view input = fuzz::AsText(data + 1, size - 1);
  const std::size_t newline = input.find('\n');
  engine::Store& store = farm.store();
  store.SetString(game::AnimalSaveSystem::kEggsKey, input.substr(0, newline));
  if (newline == std::string_view::npos) {
    store.DeleteKey(game::AnimalSaveSystem::kTimeKey);
  } else {
    store.SetString(game::AnimalSaveSystem::kTimeKey, input.substr(newline + 1));
  }

  const auto eggs = farm.save().LoadEggs(nestCount);
  if (!eggs) return 0;
  FUZZ_CHECK(static_cast<int>(eggs->size()) <= nestCount, "more eggs than nests");
  std::set<int> nests;
  for (const game::EggData& egg : *eggs) {
    FUZZ_CHECK(egg.NestIndex >= 0 && egg.NestIndex < nestCount, "a loaded egg's nest is not on the farm");
    FUZZ_CHECK(nests.insert(egg.NestIndex).second, "two loaded eggs share a nest");
    FUZZ_CHECK(egg.RareType != nullptr, "a loaded egg without a rarity");
    bool known = false;
    for (int r = 0; r < game::kRareTypeCount; ++r) known = known || egg.RareType == &farm.properties().GetType(r);
    FUZZ_CHECK(known, "a loaded egg's rarity is not the table's");
    FUZZ_CHECK(std::isfinite(egg.Timer), "a loaded egg's timer is not finite");
    FUZZ_CHECK(egg.Parent1 && egg.Parent2, "a loaded egg without both parents");
    farm.CheckRecord(*egg.Parent1);
    farm.CheckRecord(*egg.Parent2);
  }
  return 0;
}
