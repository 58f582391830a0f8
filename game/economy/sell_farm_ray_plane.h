#pragma once
// A sale place at the edge of the farm. It sits on the place's collider, so a drag knows it is over
// a sale place, and names the buyer assigned to it and the spot where that buyer stands.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

class Visitor;

class SellFarmRayPlane : public engine::Component {
 public:
  // The buyer assigned to this place: written by the visitors' manager, cleared by a sale.
  engine::Ref<Visitor> CurrentVisitor;
  // Where the assigned buyer stands.
  engine::Ref<engine::Transform> Place;
};

}  // namespace game
