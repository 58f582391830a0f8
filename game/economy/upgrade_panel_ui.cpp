/*
 * Writes the state of an upgrade into the row's widgets, skipping those that are not set.
 */
#include "game/economy/upgrade_panel_ui.h"

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

void UpgradePanelUI::UpdatePanel(int level, int cost, int maxLevel) {
  if (engine::Text* text = CostText.get()) text->text = std::to_string(cost) + "$";
  if (engine::Slider* slider = levelSlider.get()) {
    // The range is set before the value, so the level lands on this upgrade's own scale: level 2
    // of 5 is two fifths.
    slider->SetRange(0.0f, static_cast<float>(maxLevel));
    slider->SetValue(static_cast<float>(level));
  }
}

void UpgradePanelUI::SetName(std::string_view name) {
  if (engine::Text* text = NameText.get()) text->text = name;
}

// The next UpdatePanel puts a price back, so this must be repeated after each one.
void UpgradePanelUI::SetMaxText() {
  if (engine::Text* text = CostText.get()) text->text = "MAX";
}

void UpgradePanelUI::SetDetail(std::string_view detail) {
  if (engine::Text* text = DetailText.get()) text->text = detail;
}

void UpgradePanelUI::SetInteractable(bool active) {
  if (engine::Button* button = PurchaseButton.get()) button->SetInteractable(active);
}

}  // namespace game
