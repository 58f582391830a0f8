/*
 * Hands an animal's data on to its part lines and switches the sub-panels.
 */
#include "game/ui/animal_info_panel.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/core/animal_data.h"

namespace game {

void AnimalInfoPanel::UpdateInfo(const AnimalData* animalData, const AnimalStorage* animalStorage) {
  if (!animalData) return;
  FillPartLines(_partPanels, *animalData, animalStorage, PanelProperties());
}

void AnimalInfoPanel::ShowPanel(int index) {
  // Hiding runs before the index check, so a bad index leaves nothing shown: with two sub-panels,
  // index 2 hides both and logs.
  for (const auto& panel : _panels)
    if (panel) panel->SetActive(false);
  if (index < 0 || index >= static_cast<int>(_panels.size())) {
    engine::LogWarning("ui", "info panel has no sub-panel " + std::to_string(index));
    return;
  }
  if (engine::GameObject* panel = _panels[static_cast<std::size_t>(index)].get()) panel->SetActive(true);
}

}  // namespace game
