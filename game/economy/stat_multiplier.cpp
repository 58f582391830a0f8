/*
 * Loads and raises stored multipliers, and converts their float values into bounded whole numbers
 * for counts and indexes.
 */
#include "game/economy/stat_multiplier.h"

#include <algorithm>
#include <cmath>

#include "engine/store/store.h"

namespace game {

void StatMultiplier::Load(std::string_view name) { multiplier = engine::Prefs().GetFloat(name, multiplier); }

void StatMultiplier::IncreaseBy(float amount, std::string_view name) {
  // Adds to the stored value, not the field, which serves as the default.
  const float value = engine::Prefs().GetFloat(name, multiplier);
  multiplier = value + amount;
  engine::Prefs().SetFloat(name, multiplier);
  OnMultiplierChanged.Raise(this);
}

WholeValue WholeMultiplier(float value, int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  if (std::isnan(value)) return {std::clamp(0, lo, hi), true};
  const double v = value;
  // A few float steps summed stay far inside a ten-thousandth of the value.
  const double tolerance = 1e-4 * std::max(1.0, std::fabs(v));
  // 2.9999998 plus about 0.0003 truncates to 3, while 2.5 still gives 2.
  const double whole = std::trunc(v >= 0.0 ? v + tolerance : v - tolerance);
  // Bounds are compared as doubles before the cast, so infinities end at lo or hi.
  if (whole < static_cast<double>(lo)) return {lo, true};
  if (whole > static_cast<double>(hi)) return {hi, true};
  return {static_cast<int>(whole), false};
}

}  // namespace game
