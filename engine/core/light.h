#pragma once
// The sun of a scene: a directional light along its object's forward (+z), and the hemisphere
// ambient that fills the shadows: surfaces facing up get `skyColor`, facing down `groundColor`.
// The renderer uses the first active light it finds for every camera.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class DirectionalLight : public Component {
 public:
  Color color{1.0f, 0.97f, 0.92f, 1.0f};
  float intensity = 1.0f;
  Color skyColor{0.60f, 0.68f, 0.80f, 1.0f};
  Color groundColor{0.42f, 0.38f, 0.32f, 1.0f};
};

}  // namespace engine
