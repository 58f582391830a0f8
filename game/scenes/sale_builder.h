#pragma once
// The selling side of the farm: the sale places along the far fence, the road around the farm, the
// buyers who stroll it and the manager who calls them to the places.
#include <vector>

#include "engine/math/math.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace game {

class SellFarmRayPlane;
class Visitor;
class VisitorsManager;

struct SaleSetup {
  int salePlaces = 3;
  int visitors = 5;  // more than the places: a sale always has somebody to call
};

struct Sale {
  std::vector<SellFarmRayPlane*> places;
  std::vector<engine::Transform*> road;
  std::vector<Visitor*> visitors;
  VisitorsManager* manager = nullptr;
};

// A buyer: a figure of primitives (body, legs, a head on a neck bone, two arms that reach) with
// its walking, jogging, standing and clapping poses and its Visitor component, under `parent`.
engine::GameObject* BuildVisitorFigure(engine::Scene& scene, engine::Transform* parent, int index);

// Adds the sale places, the road, the buyers and their manager to a scene that has the movement and
// timed-action services.
Sale AddSale(engine::Scene& scene, const SaleSetup& setup = {});

}  // namespace game
