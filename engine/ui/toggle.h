#pragma once
// An on/off switch drawn as a rounded track with a knob (left off, right on). A click (press and
// release over it) flips it; OnValueChanged fires whenever the state changes, from a click or code.
#include "engine/core/event.h"
#include "engine/ui/widget.h"

namespace engine {

class Toggle : public Widget {
 public:
  Event<bool> OnValueChanged;

  Color offColor{0.55f, 0.55f, 0.58f, 1.0f};
  Color onColor{0.35f, 0.78f, 0.40f, 1.0f};
  Color knobColor = Color::White();
  Color disabledTint{0.7f, 0.7f, 0.7f, 0.55f};

  bool isOn() const { return isOn_; }
  // `notify` false sets the state quietly (showing a stored preference).
  void SetIsOn(bool on, bool notify = true);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }

  bool HandlesPointer() const override { return true; }
  bool YieldsDragToScroll() const override { return true; }
  void OnUiPress(Vector2 position) override;
  void OnUiRelease(Vector2 position, bool inside) override;
  void OnUiCancel() override { pressed_ = false; }
  void OnDisabled() override;

  void AppendItems(std::vector<render::UiItem>& out) const override;

 private:
  bool isOn_ = false;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine
