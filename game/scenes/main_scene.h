#pragma once
// The game scene "Main", built in code as a list of steps. Each step adds one part of the farm and
// may leave what later steps need in MainSceneBuild. To add to the scene, write a step and put it in
// the list in BuildMainScene at the place it belongs.
#include <vector>

#include "engine/math/math.h"
#include "game/book/book_builder.h"
#include "game/scenes/farm_builder.h"

namespace engine {
class Camera;
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace game {

class CameraController;
class Catalogue;
class GameProperties;

// What the steps hand each other while the scene is built.
struct MainSceneBuild {
  explicit MainSceneBuild(engine::Scene& s) : scene(s) {}

  engine::Scene& scene;
  const Catalogue* catalogue = nullptr;         // the shared one; empty when the content did not load
  const GameProperties* properties = nullptr;   // the rarity table
  engine::Camera* camera = nullptr;
  CameraController* rig = nullptr;              // carries the main camera
  Farm farm;                                    // the playable farm: ground, nests, manager, services
  engine::GameObject* hud = nullptr;            // the canvas of the heads-up display
  Book book;                                    // the collection book, on the HUD
};

void BuildMainScene(engine::Scene& scene);

}  // namespace game
