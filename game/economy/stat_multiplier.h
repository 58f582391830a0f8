#pragma once
// A persisted float that upgrades raise and other systems read: open nests, scenery stage, egg odds.
//
// Each concrete multiplier stores its value under its own type name ("NestMultiplier", ...). The value
// set on the component before it is created is the start value, and also the default while the store
// has nothing under that name.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class StatMultiplier : public engine::Component {
 public:
  // Raised after every increase, with the multiplier itself.
  engine::Event<StatMultiplier*> OnMultiplierChanged;
  // Scene start value; replaced by the stored one when a concrete multiplier is created.
  float multiplier = 1.0f;

  float Multiplier() const { return multiplier; }

  // multiplier = the float stored under `name`, with the current value as default.
  void Load(std::string_view name);
  // Adds `amount` to the value stored under `name` (the current value when nothing is stored yet),
  // stores the result and raises OnMultiplierChanged. Concrete multipliers ignore `name`.
  virtual void IncreaseBy(float amount, std::string_view name = "");
  virtual std::string_view GetTypeName() const { return "StatMultiplier"; }

 protected:
  // What every concrete multiplier does: load on creation and increase under its own type name.
  void LoadOwnValue() { Load(GetTypeName()); }
  void IncreaseOwnValue(float amount) { StatMultiplier::IncreaseBy(amount, GetTypeName()); }
};

// The whole part of a multiplier as a count or an index in [lo, hi], for the systems that read
// `(int)Multiplier`, truncated toward zero. A value built up from float steps can fall a hair short
// of the whole number it means (1 + 0.1 twenty times is 2.9999998, not 3), so a value within a
// ten-thousandth (relative) of the next whole number away from zero counts as that number. The value comes from the store,
// which a damaged or hand-edited save can fill with anything: NaN reads as 0 and anything outside
// [lo, hi] is clamped, with `clamped` set so the caller can log it. No value reaches an undefined
// float-to-int conversion.
struct WholeValue {
  int value = 0;
  bool clamped = false;
};
WholeValue WholeMultiplier(float value, int lo, int hi);

}  // namespace game
