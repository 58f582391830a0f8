#pragma once
// The game scene "Main", built in code as a list of steps. Each step adds one part of the farm and
// may leave what later steps need in MainSceneBuild. To add to the scene, write a step and put it in
// the list in BuildMainScene at the place it belongs.
#include <vector>

#include "engine/math/math.h"

namespace engine {
class Camera;
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace game {

class Catalogue;
class GameProperties;

// The farm's fenced rectangle on the ground plane (x and z), centred on the origin.
inline constexpr float kFarmHalfWidth = 4.0f;
inline constexpr float kFarmHalfDepth = 5.0f;

// What the steps hand each other while the scene is built.
struct MainSceneBuild {
  explicit MainSceneBuild(engine::Scene& s) : scene(s) {}

  engine::Scene& scene;
  const Catalogue* catalogue = nullptr;         // the shared one; empty when the content did not load
  const GameProperties* properties = nullptr;   // the rarity table
  engine::Camera* camera = nullptr;
  engine::GameObject* ground = nullptr;
  engine::GameObject* hud = nullptr;            // the canvas of the heads-up display
  std::vector<engine::GameObject*> nests;
  std::vector<engine::GameObject*> animals;
};

void BuildMainScene(engine::Scene& scene);

}  // namespace game
