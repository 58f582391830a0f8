// What the upgrades read back from the store: a multiplier's stored value of any kind (an int, a
// float, a text, nothing), its whole part as a count or an index, and the raise a purchase makes.
#include <cmath>
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "game/economy/nest_multiplier.h"
#include "game/economy/stat_multiplier.h"
#include "tests/fuzz/fuzz_farm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and shared by the later ones. The release gives up ownership on
  // purpose: the active prefs keep pointing at this store, so it has to live as long as the
  // process.
  static engine::Store* store = [] {
    engine::SetLogToStderr(false);
    engine::Store* s = engine::Store::OpenInMemory().release();
    engine::SetActivePrefs(s);
    return s;
  }();
  FuzzedDataProvider input(data, size);
  const std::string key = "NestMultiplier";
  // The store outlives one input, so the value left by the last one is removed first. Choice 0
  // below then really means that nothing is stored.
  store->DeleteKey(key);
  bool storedFloat = false;
  float stored = 0.0f;
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 1: store->SetInt(key, input.ConsumeIntegral<int>()); break;
    case 2:
      storedFloat = true;
      stored = input.ConsumeFloatingPoint<float>();
      store->SetFloat(key, stored);
      break;
    case 3: store->SetString(key, input.ConsumeRandomLengthString(64)); break;
    default: break;
  }
  // The two bounds are drawn independently, so lo may be above hi. That is why the range check
  // below uses min and max: with lo 5 and hi -5 the result must still lie in [-5, 5].
  const int lo = input.ConsumeIntegralInRange<int>(-100, 100);
  const int hi = input.ConsumeIntegralInRange<int>(-100, 100);
  const float delta = input.ConsumeFloatingPoint<float>();

  game::NestMultiplier multiplier;
  // Called by hand because no scene creates this object; the stored value has to be loaded before
  // Multiplier is read.
  multiplier.OnCreated();
  const float value = multiplier.Multiplier();
  if (storedFloat) {
    // NaN is not equal to itself, so a NaN on both sides is accepted as a match.
    FUZZ_CHECK(value == stored || (std::isnan(value) && std::isnan(stored)), "a stored multiplier did not load");
  } else {
    FUZZ_CHECK(value == 1.0f, "a multiplier stored as another kind replaced the start value");
  }

  const game::WholeValue whole = game::WholeMultiplier(value, lo, hi);
  FUZZ_CHECK(whole.value >= std::min(lo, hi) && whole.value <= std::max(lo, hi), "a whole multiplier is out of range");
  if (!whole.clamped) {
    // Dropping the fraction moves a value by less than one: 2.75 becomes 2, a difference of 0.75.
    // The second term adds leeway that grows with the value, so at 100 the limit is 1.01.
    FUZZ_CHECK(std::isfinite(value) && std::fabs(static_cast<double>(whole.value) - value) < 1.0 + 1e-4 * std::fabs(value),
               "an unclamped whole multiplier is not the value's whole part");
  }

  multiplier.IncreaseBy(delta);
  // Read from the store and not from the object, to show that the raise was written through. The
  // default of -1 comes back if no float is there.
  const float after = store->GetFloat(key, -1.0f);
  FUZZ_CHECK(after == multiplier.Multiplier() || (std::isnan(after) && std::isnan(multiplier.Multiplier())),
             "a raised multiplier is not what the store holds");
  return 0;
}
