#pragma once
// A bar that shows a value between min and max, filled from the left. Display only: it does not
// take the pointer.
#include "engine/ui/widget.h"

namespace engine {

class Slider : public Widget {
 public:
  Slider() { raycastTarget = false; }

  Color backgroundColor{0.0f, 0.0f, 0.0f, 0.35f};
  Color fillColor{0.45f, 0.85f, 0.35f, 1.0f};
  float cornerRadius = 0.0f;  // canvas units

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  // A range whose max is below its min is swapped (and logged); the value is clamped into it.
  void SetRange(float min, float max);
  void SetValue(float v);
  // The value as a fraction of the range; 0 for an empty range.
  float normalizedValue() const;

  void AppendItems(std::vector<render::UiItem>& out) const override;

 private:
  float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
};

}  // namespace engine
