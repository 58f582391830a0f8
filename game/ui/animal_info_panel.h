#pragma once
// The panel that describes one farm animal: for its head, legs and body the part's picture, rarity
// and the catalogue animal it comes from, with names shared by several lines highlighted. Its
// sub-panels (0 on the farm, 1 in the showcase) are shown one at a time.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/game_object.h"
#include "game/ui/part_panel.h"

namespace game {

struct AnimalData;
class AnimalStorage;

class AnimalInfoPanel : public engine::Component {
 public:
  void SetWidgets(std::vector<engine::Ref<PartPanel>> partPanels, std::vector<engine::Ref<engine::GameObject>> panels) {
    _partPanels = std::move(partPanels);
    _panels = std::move(panels);
  }
  const std::vector<engine::Ref<PartPanel>>& PartPanels() const { return _partPanels; }
  const std::vector<engine::Ref<engine::GameObject>>& Panels() const { return _panels; }

  // Fills the part lines for `animalData` (the marks stay as they are); null changes nothing.
  void UpdateInfo(const AnimalData* animalData, const AnimalStorage* animalStorage);
  // Shows sub-panel `index` and hides the others; an index outside them hides all (logged).
  void ShowPanel(int index);

 private:
  std::vector<engine::Ref<PartPanel>> _partPanels;
  std::vector<engine::Ref<engine::GameObject>> _panels;
};

}  // namespace game
