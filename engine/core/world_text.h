#pragma once
// A text drawn in the 3D world at its object's position, facing the camera. Supports the same
// <color=...> tags as screen text.
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class WorldText : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float height = 0.4f;  // world units of one line
  bool outline = true;  // dark rim so it reads on any background
};

}  // namespace engine
