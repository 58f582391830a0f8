#pragma once
// The settings sheet opened from the HUD (this component sits on the HUD itself): a left-handed
// layout, reduced motion and shown touches, each a switch stored at once. Created with the HUD, it reads the stored settings, shows them on its switches
// and lays the HUD out for the hand they name. The left-handed layout mirrors every corner widget
// (and the stick) across the screen's middle; the right-handed one is the HUD as built.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"

namespace game {

class SettingsPanel : public engine::Component {
 public:
  inline static SettingsPanel* instance = nullptr;

  engine::Ref<engine::GameObject> panel;  // the sheet; hidden until opened
  engine::Ref<engine::Toggle> leftHandedToggle;
  engine::Ref<engine::Toggle> reducedMotionToggle;
  engine::Ref<engine::Toggle> showTouchesToggle;
  engine::Ref<engine::GameObject> touchHand;  // the hand that shows touches; hidden while off

  // Widgets the left-handed layout mirrors, as built (right-handed).
  void AddMirrored(engine::RectTransform& rect);
  // Lays the mirrored widgets out for that hand.
  void ApplyHand(bool leftHanded);
  // Shows or hides the touch hand.
  void ApplyTouches(bool show);
  void Open();
  void Close();

  void OnCreated() override;
  void OnRemoved() override;

 private:
  struct Mirrored {
    engine::Ref<engine::RectTransform> rect;
    engine::Vector2 anchorMin, anchorMax, pivot, offset;
  };
  std::vector<Mirrored> _mirrored;
};

}  // namespace game
