#pragma once
// The selling side of the farm: the sale places along the far fence, the road around the farm, the
// buyers who stroll it and the manager who calls them to the places, and the pointer's drag that
// carries animals to the places and the sale that pays for them.
#include <vector>

#include "engine/math/math.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace game {

class AnimalHandler;
class AnimalSellSystem;
class SalePreview;
class SellFarmRayPlane;
class Visitor;
class VisitorsManager;
struct Farm;

struct SaleSetup {
  int salePlaces = 3;
  int visitors = 5;  // more than the places: a sale always has somebody to call
  int moneyForAnimal = 50;
};

struct Sale {
  std::vector<SellFarmRayPlane*> places;
  std::vector<engine::Transform*> road;
  std::vector<Visitor*> visitors;
  VisitorsManager* manager = nullptr;
  engine::GameObject* farmPlane = nullptr;  // the meadow a held animal is carried over
  engine::Transform* teleportPlace = nullptr;
  AnimalHandler* handler = nullptr;
  AnimalSellSystem* sellSystem = nullptr;
  SalePreview* preview = nullptr;
};

// A buyer: a figure of primitives (body, legs, a head on a neck bone, two arms that reach) with
// its walking, jogging, standing and clapping poses and its Visitor component, under `parent`.
engine::GameObject* BuildVisitorFigure(engine::Scene& scene, engine::Transform* parent, int index);

// Adds the sale places, the road, the buyers and their manager, the meadow's pointer surface, the
// drag and the sale to a farm built by BuildFarm.
Sale AddSale(engine::Scene& scene, const Farm& farm, const SaleSetup& setup = {});

}  // namespace game
