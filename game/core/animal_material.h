#pragma once
// A body colour of the catalogue. Only the colour reaches the creature; the record's identity is what
// breeding and the farm save carry, so records are compared by address.
#include <string>

#include "engine/math/math.h"

namespace game {

struct AnimalMaterial {
  std::string Name;
  engine::Color MainColor = engine::Color::White();
};

}  // namespace game
