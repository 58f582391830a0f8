#pragma once
// A pressable rect. OnClick fires when a press that began on the button is released over it while
// the button is interactable. It draws nothing itself: it tints `target` (by default the Image on
// its own object) to show normal, pressed and disabled looks. A disabled button still takes the
// press from the world.
#include "engine/core/event.h"
#include "engine/ui/image.h"
#include "engine/ui/widget.h"

namespace engine {

class Button : public Widget {
 public:
  Event<> OnClick;

  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.62f, 0.62f, 0.62f, 0.55f};
  Ref<Image> target;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Held down with the pointer still over it.
  bool isPressed() const { return pressed_ && over_; }

  bool HandlesPointer() const override { return true; }
  bool YieldsDragToScroll() const override { return true; }
  void OnUiPress(Vector2 position) override;
  void OnUiDrag(Vector2 position) override;
  void OnUiRelease(Vector2 position, bool inside) override;
  void OnUiCancel() override;

  void OnEnabled() override;
  void OnStart() override { ApplyTint(); }
  void OnDisabled() override;

 private:
  void ApplyTint();

  bool interactable_ = true;
  bool pressed_ = false;
  bool over_ = false;
};

}  // namespace engine
