#pragma once
// The showcase's stage: a round stage of its own far from the farm and from the hatching stage,
// with its own camera and light (inactive until the showcase opens) and the place where the shown
// animal stands, framed above the info panel's sheet. Binds the info panel's ShowcaseButton and
// ShowcaseBackButton to the showcase.
namespace engine {
class Camera;
class Scene;
}  // namespace engine

namespace game {

class AnimalHandler;
class AnimalManager;
class AnimalShower;
class AnimalStorage;
class BookManager;

struct ShowcaseSetup {
  engine::Camera* farmCamera = nullptr;
  AnimalHandler* animalHandler = nullptr;
  BookManager* bookManager = nullptr;
  AnimalStorage* animalStorage = nullptr;
  AnimalManager* animalManager = nullptr;
};

AnimalShower* BuildShowcaseStage(engine::Scene& scene, const ShowcaseSetup& setup);

}  // namespace game
