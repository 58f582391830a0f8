#pragma once
// A decorative piece built into a body template (a mane, a crest, wings) that takes the animal's
// colour like the other parts.
#include "game/core/animal_part.h"

namespace game {

class AdditionalAnimalPart : public AnimalPart {};

}  // namespace game
