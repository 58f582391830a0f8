#pragma once
// A small shape beside a rarity name, so the rarity reads without telling colours apart: a circle
// for Usual, a diamond for Rare, a star for Legendary. The three shapes are children of the mark's
// object (built by BuildRarityMark); Show keeps the one of the rarity and tints it.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "game/core/rare_type.h"

namespace engine {
class Scene;
}  // namespace engine

namespace game {

class RarityMark : public engine::Component {
 public:
  // Children of the mark, one per rarity number, each holding the images that draw its shape.
  std::array<engine::Ref<engine::GameObject>, kRareTypeCount> Shapes;
  // The images of each shape, tinted together.
  std::array<std::vector<engine::Ref<engine::Image>>, kRareTypeCount> Pieces;

  // Shows the shape of `rarity` in `colour`; a number outside the table hides every shape.
  void Show(int rarity, const engine::Color& colour);
  // The rarity shown, or -1 when none is.
  int Shown() const { return _shown; }

 private:
  int _shown = -1;
};

// Builds a mark `size` canvas units square under `parent`, centred at `offset` from the parent's
// left-middle point.
RarityMark* BuildRarityMark(engine::Scene& scene, engine::Transform* parent, float size, engine::Vector2 offset);

}  // namespace game
