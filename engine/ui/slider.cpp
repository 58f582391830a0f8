/*
 * Keeps a value within a finite, ordered range and draws it as a background quad with a fill quad
 * over it.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/log/log.h"

namespace engine {

void Slider::SetRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) {
    LogWarning("ui", "slider range is not a number; kept the previous one");
    return;
  }
  if (max < min) {
    LogWarning("ui", "slider range has max below min; swapped");
    // std::clamp below requires its lower bound not to exceed the upper one.
    std::swap(min, max);
  }
  min_ = min;
  max_ = max;
  // Narrowing the range can move the value: 0.8 becomes 0.5 when the range turns into 0 to 0.5.
  value_ = std::clamp(value_, min_, max_);
}

void Slider::SetValue(float v) {
  if (!std::isfinite(v)) {
    LogWarning("ui", "slider value is not a number; ignored");
    return;
  }
  value_ = std::clamp(v, min_, max_);
}

// In a range from 10 to 30, 15 gives 5 / 20 = 0.25; equal ends would divide by zero.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::AppendItems(std::vector<render::UiItem>& out) const {
  const UiRect& r = rect();
  const float radius = cornerRadius * scale();
  out.emplace_back(render::UiQuad{r.ToVec4(), backgroundColor.ToVec4(), radius});
  const float fill = r.w * normalizedValue();
  if (fill > 0.0f) out.emplace_back(render::UiQuad{{r.x, r.y, fill, r.h}, fillColor.ToVec4(), radius});
}

}  // namespace engine
