#pragma once
// An on-screen stick. While held, the pointer's offset from the centre of the widget, divided by
// the handle range, gives two axes in [-1, 1] (Vertical positive up, the screen's y is down).
// Inside the dead zone both read 0; beyond it the length is rescaled so it rises from 0 at the
// dead zone's edge to 1 at the range, and never exceeds 1. Released, both read 0.
#include "engine/ui/widget.h"

namespace engine {

class Joystick : public Widget {
 public:
  float deadZone = 0.15f;     // fraction of the range
  float handleRange = 0.0f;   // canvas units; 0 = half of the widget's smaller side
  Color baseColor{1.0f, 1.0f, 1.0f, 0.35f};
  Color knobColor{1.0f, 1.0f, 1.0f, 0.85f};
  float knobSize = 0.45f;     // fraction of the widget's smaller side

  float Horizontal() const { return axes_.x; }
  float Vertical() const { return axes_.y; }
  Vector2 axes() const { return axes_; }
  bool isHeld() const { return held_; }
  // Axes from another device (a gamepad's stick, the arrow keys) while no finger holds the knob;
  // clamped to the unit disc, the knob drawn where they point. (0, 0) gives the stick back.
  void SetExternalAxes(Vector2 axes);

  bool HandlesPointer() const override { return true; }
  void OnUiPress(Vector2 position) override { held_ = true; Track(position); }
  void OnUiDrag(Vector2 position) override { Track(position); }
  void OnUiRelease(Vector2, bool) override { Reset(); }
  void OnUiCancel() override { Reset(); }
  void OnDisabled() override { Widget::OnDisabled(); Reset(); }

  void AppendItems(std::vector<render::UiItem>& out) const override;

 private:
  void Track(Vector2 position);
  void Reset() { held_ = false; axes_ = {0.0f, 0.0f}; knob_ = {0.0f, 0.0f}; }
  float RangePixels() const;

  Vector2 axes_{0.0f, 0.0f};
  Vector2 knob_{0.0f, 0.0f};  // knob offset from the centre, in ranges (length <= 1)
  bool held_ = false;
};

}  // namespace engine
