/*
 * A press arms the switch, and a release inside it flips the state through SetIsOn, which also
 * raises the event.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

namespace engine {

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  // Raised after the state is stored, so a listener that reads isOn() sees the new value.
  if (notify) OnValueChanged.Raise(isOn_);
}

void Toggle::OnUiPress(Vector2) { pressed_ = interactable_; }

void Toggle::OnUiRelease(Vector2, bool inside) {
  // interactable_ is read again because it may have changed since the press.
  const bool flip = pressed_ && inside && interactable_;
  pressed_ = false;
  if (flip) SetIsOn(!isOn_);
}

void Toggle::OnDisabled() {
  Widget::OnDisabled();
  pressed_ = false;
}

void Toggle::AppendItems(std::vector<render::UiItem>& out) const {
  const UiRect& r = rect();
  const Color tint = interactable_ ? Color::White() : disabledTint;
  const float radius = std::min(r.w, r.h) * 0.5f;
  out.emplace_back(render::UiQuad{r.ToVec4(), Tinted(isOn_ ? onColor : offColor, tint), radius});
  const float inset = std::min(r.w, r.h) * 0.1f;
  const float knob = std::min(r.w, r.h) - 2.0f * inset;
  // For a rect 100 by 50 the inset is 5 and the knob 40, so its left edge sits at 55 when on and 5
  // when off.
  const float x = isOn_ ? r.x + r.w - inset - knob : r.x + inset;
  out.emplace_back(render::UiQuad{{x, r.y + inset, knob, knob}, Tinted(knobColor, tint), knob * 0.5f});
}

}  // namespace engine
