/*
 * Turns pointer positions or external axes into a knob offset and a pair of axes, then draws the
 * base and knob as two round quads.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Joystick::RangePixels() const {
  const float r = handleRange > 0.0f ? handleRange * scale() : std::min(rect().w, rect().h) * 0.5f;
  // Track divides by this, so a widget without area must not yield 0.
  return r > 0.0f ? r : 1.0f;
}

void Joystick::Track(Vector2 position) {
  Vector2 d = (position - rect().center()) / RangePixels();
  float len = std::sqrt(glm::dot(d, d));
  if (len > 1.0f) {
    d /= len;
    len = 1.0f;
  }
  knob_ = d;
  // Capped below 1 so that 1 - dead stays above zero in the rescaling.
  const float dead = std::clamp(deadZone, 0.0f, 0.99f);
  if (len <= dead || len <= 0.0f) {
    axes_ = {0.0f, 0.0f};
    return;
  }
  // Dividing by len leaves the direction: with a dead zone of 0.2, a length of 0.6 becomes 0.4 /
  // 0.8 = 0.5.
  const Vector2 v = d * ((len - dead) / (1.0f - dead) / len);
  axes_ = {std::clamp(v.x, -1.0f, 1.0f), std::clamp(-v.y, -1.0f, 1.0f)};
}

void Joystick::SetExternalAxes(Vector2 axes) {
  if (held_) return;
  const float len = std::sqrt(glm::dot(axes, axes));
  if (len > 1.0f) axes /= len;
  axes_ = axes;
  // knob_ is in screen space with y down, so the vertical axis is negated.
  knob_ = {axes.x, -axes.y};
}

void Joystick::AppendItems(std::vector<render::UiItem>& out) const {
  const UiRect& r = rect();
  const float side = std::min(r.w, r.h);
  const Vector2 c = r.center();
  out.emplace_back(render::UiQuad{{c.x - side * 0.5f, c.y - side * 0.5f, side, side}, baseColor.ToVec4(), side * 0.5f});
  const float k = side * knobSize;
  const Vector2 kc = c + knob_ * RangePixels();
  out.emplace_back(render::UiQuad{{kc.x - k * 0.5f, kc.y - k * 0.5f, k, k}, knobColor.ToVec4(), k * 0.5f});
}

}  // namespace engine
