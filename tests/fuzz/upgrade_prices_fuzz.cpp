// What the upgrades read back after a restart: "Level<type>" and "Cost<type>" stored as any kind
// (an int, a float, a text, nothing), for any maximum level and first price; and the price rule.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "engine/log/log.h"
#include "game/economy/upgrade_stored.h"
#include "tests/fuzz/fuzz_farm.h"

namespace {

// Stores a value of the kind the input picks under `key`; returns the int stored, if it was one.
std::optional<int> StoreAnything(engine::Store& store, const std::string& key, FuzzedDataProvider& input) {
  // The store is kept between inputs, so an old value must go before the choice of storing nothing
  // can mean that.
  store.DeleteKey(key);
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 1: {
      const int v = input.ConsumeIntegral<int>();
      store.SetInt(key, v);
      return v;
    }
    case 2: store.SetFloat(key, input.ConsumeFloatingPoint<float>()); break;
    case 3: store.SetString(key, input.ConsumeRandomLengthString(32)); break;
    default: break;
  }
  // A float, a text and an absent key all give nullopt, as the checks expect the readers to treat
  // these three alike.
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Store* store = [] {
    engine::SetLogToStderr(false);
    return engine::Store::OpenInMemory().release();
  }();
  FuzzedDataProvider input(data, size);
  const std::string type = "NestMultiplier";
  // All draws take bytes from the same provider, so the order of these statements decides what an
  // input means. Reordering them changes what a saved input tests.
  const std::optional<int> level = StoreAnything(*store, game::kUpgradeLevelPrefix + type, input);
  const std::optional<int> price = StoreAnything(*store, game::kUpgradeCostPrefix + type, input);
  const int maxLevel = input.ConsumeIntegral<int>();
  const int firstCost = input.ConsumeIntegral<int>();
  const float costMultiplier = input.ConsumeFloatingPoint<float>();
  const int reached = input.ConsumeIntegral<int>();

  const int read = game::ReadUpgradeLevel(*store, type, maxLevel);
  // A negative maximum counts as 0, which leaves 0 as the one level allowed.
  const int highest = maxLevel < 0 ? 0 : maxLevel;
  FUZZ_CHECK(read >= 0 && read <= highest, "a stored level outside [0, the maximum]");
  // The exact level is demanded just for a stored int within range. With a maximum of 3, a stored
  // 2 must read as 2, while a stored 7 may give anything from 0 to 3.
  if (level && *level >= 0 && *level <= highest) FUZZ_CHECK(read == *level, "a level in range was not kept");
  if (!level) FUZZ_CHECK(read == 0, "a level stored as another kind (or none) is not 0");

  // The capture starts after the level is read, so the line count below covers the price alone.
  engine::LogCapture capture;
  const int cost = game::ReadUpgradePrice(*store, type, "Nests", firstCost);
  const int first = firstCost < 0 ? 0 : firstCost;
  FUZZ_CHECK(cost >= 0, "a negative price after a restart");
  // A stored 0 or more wins over the first price. A stored -20 with a first price of 50 gives 50,
  // and with a first price of -5 it gives 0.
  FUZZ_CHECK(cost == (price && *price >= 0 ? *price : first), "the restored price is neither the stored nor the first");
  // One line is due for each negative price, so two when both are negative. A price stored as a
  // float or a text adds none.
  const std::size_t refusals = (firstCost < 0 ? 1u : 0u) + (price && *price < 0 ? 1u : 0u);
  FUZZ_CHECK(capture.Lines().size() == refusals, "a refused price was not logged once");

  const int after = game::UpgradeCostAfter(costMultiplier, reached);
  FUZZ_CHECK(after >= 0, "a negative price after a purchase");
  // Prices must not fall as levels rise, but this is asked just for a finite positive multiplier
  // and a level of 0 or more. INT_MAX is left out because reached + 1 would overflow.
  if (std::isfinite(costMultiplier) && costMultiplier > 0 && reached >= 0 && reached < INT_MAX)
    FUZZ_CHECK(game::UpgradeCostAfter(costMultiplier, reached + 1) >= after, "a higher level costs less");
  return 0;
}
