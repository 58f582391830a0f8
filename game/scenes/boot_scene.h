#pragma once
// The boot scene: a single object whose BootManager loads "Main" before the first frame.
namespace engine {
class Scene;
}

namespace game {

void BuildBootScene(engine::Scene& scene);

}  // namespace game
