#pragma once
// The farm's surroundings in three stages, switched by the scenery upgrade (EnvironmentManager on
// the farm's multipliers object): 0 is a new farm's ring of round trees; 1 adds flower beds along
// the fence and young pines; 2 adds a pond with lily pads by the near corner, white pickets along
// the sides, grown pines and more trees. The round trees belong to every stage, the flowers to stages 1 and 2,
// so switching stages leaves them standing.
namespace engine {
class Scene;
}

namespace game {

struct Farm;

inline constexpr int kSceneryStages = 3;

void AddScenery(engine::Scene& scene, const Farm& farm);

}  // namespace game
