#pragma once
// Sits on every head and leg template and on the body template's root: the part's picture and the
// slot that takes the animal's colour; on a head, also its eyes.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class AnimalPart : public engine::Component {
 public:
  // Icon id of the part's picture, copied from its template when built.
  std::string PartSprite;
  // A head's two eye objects, as its template built them (empty on legs and bodies).
  std::vector<engine::Ref<engine::Transform>> Eyes;

  // Colours slot 1 of the first mesh renderer on an active object of this part (its own object
  // first, then descendants depth-first). Slot 0 keeps the template colour; a part without a
  // renderer, or with a single slot, stays as it is.
  void SetColor(const engine::Color& color);
};

}  // namespace game
