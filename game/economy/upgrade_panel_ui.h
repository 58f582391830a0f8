#pragma once
// One row of the upgrade window: the upgrade's name, its price (or "MAX"), a bar of its level and
// the purchase button. It only shows what UpgradeManager tells it and announces the button's click.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Slider;
class Text;
}  // namespace engine

namespace game {

class UpgradePanelUI : public engine::Component {
 public:
  // Raised by Purchase(), with this panel.
  engine::Event<UpgradePanelUI*> OnClicked;

  engine::Ref<engine::Text> CostText;
  engine::Ref<engine::Text> NameText;
  engine::Ref<engine::Slider> levelSlider;
  engine::Ref<engine::Button> PurchaseButton;
  // Optional: a line under the name saying what the next level brings (the egg odds).
  engine::Ref<engine::Text> DetailText;

  // Price as "<cost>$", the bar from 0 to maxLevel at level.
  void UpdatePanel(int level, int cost, int maxLevel);
  void SetName(std::string_view name);
  void SetMaxText();
  void SetDetail(std::string_view detail);
  void SetInteractable(bool active);
  // Bound to the purchase button's click.
  void Purchase() { OnClicked.Raise(this); }
};

}  // namespace game
