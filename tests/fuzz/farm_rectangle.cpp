// The farm rectangle without a scene: a lost position is given this spot. The real rectangle reads
// its corners from scene transforms, which would bring the whole scene graph into every save target;
// the loading code only asks it for a point.
#include "game/farm/farm_restrictions.h"

#include "tests/fuzz/fuzz_farm.h"

namespace game {

engine::Vector3 FarmRestrictions::GetRandomPosition() const { return fuzz::kLostAnimalSpot; }

}  // namespace game
