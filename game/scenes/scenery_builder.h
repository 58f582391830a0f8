#pragma once
// The farm's surroundings in three stages, switched by the scenery upgrade (EnvironmentManager on
// the farm's multipliers object): 0 is a new farm's ring of round trees; 1 adds flower beds along
// the fence and young pines; 2 adds a pond with lily pads by the near corner, white pickets along
// the sides, grown pines and more trees. The round trees belong to every stage, the flowers to stages 1 and 2,
// so switching stages leaves them standing.
#include <array>

#include "engine/math/math.h"

namespace engine {
class Scene;
}

namespace game {

struct Farm;

inline constexpr int kSceneryStages = 3;

// Where each stage's news is best seen (the ground point a camera flight looks at): the middle of
// the left flower bed for stage 1, the pond for stage 2; stage 0 is the farm's middle.
using SceneryLandmarks = std::array<engine::Vector3, kSceneryStages>;

SceneryLandmarks AddScenery(engine::Scene& scene, const Farm& farm);

}  // namespace game
