/*
 * Turns pointer calls into a pressed state, a tint and a click. Press and drag keep the state
 * behind the tint up to date, and release decides the click.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"

namespace engine {

void Button::SetInteractable(bool on) {
  interactable_ = on;
  // Drops a press in progress, so enabling the button again before the release doesn't click.
  if (!on) pressed_ = false;
  ApplyTint();
}

void Button::OnUiPress(Vector2) {
  pressed_ = interactable_;
  over_ = true;
  ApplyTint();
}

void Button::OnUiDrag(Vector2 position) {
  const bool over = rect().Contains(position) && clip().Contains(position);
  if (over == over_) return;
  over_ = over;
  ApplyTint();
}

void Button::OnUiRelease(Vector2, bool inside) {
  const bool click = pressed_ && inside && interactable_;
  pressed_ = false;
  ApplyTint();
  // Raised last, so handlers find the button already released and retinted.
  if (click) OnClick.Raise();
}

void Button::OnUiCancel() {
  pressed_ = false;
  ApplyTint();
}

void Button::OnEnabled() {
  Widget::OnEnabled();
  ApplyTint();
}

void Button::OnDisabled() {
  Widget::OnDisabled();
  pressed_ = false;
}

void Button::ApplyTint() {
  if (!target) target = gameObject()->GetComponent<Image>();
  if (Image* image = target.get())
    image->SetTint(!interactable_ ? disabledColor : isPressed() ? pressedColor : normalColor);
}

}  // namespace engine
