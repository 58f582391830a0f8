/*
 * Hands out child rectangles down one column: Begin puts a screen-pixel cursor below the top
 * padding, and each Next returns the slot there and moves on, so Begin must come first and call
 * order is stacking order.
 */
#include "engine/ui/vertical_layout.h"

namespace engine {

float VerticalLayout::PreferredHeight(float /*width*/, int count, float heightSum) const {
  // Gaps lie between children: three at spacing 18 add 36, one or none adds 0.
  const float gaps = count > 1 ? spacing_ * static_cast<float>(count - 1) : 0.0f;
  return padding_.top + heightSum + gaps + padding_.bottom;
}

void VerticalLayout::Begin(const UiRect& own, float scale) {
  own_ = own;
  scale_ = scale;
  cursor_ = own.y + padding_.top * scale;
}

UiRect VerticalLayout::Next(const RectTransform& child) {
  const float inner = own_.w - (padding_.left + padding_.right) * scale_;
  const float h = child.size().y * scale_;
  const float w = stretchWidth_ ? inner : child.size().x * scale_;
  const float x = own_.x + padding_.left * scale_ + (inner - w) * AlignFraction();
  UiRect r{x, cursor_, w, h};
  cursor_ += h + spacing_ * scale_;
  return r;
}

}  // namespace engine
