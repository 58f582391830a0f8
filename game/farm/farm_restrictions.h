#pragma once
// The fenced farm rectangle the animals wander in, and the random points they walk to.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class FarmRestrictions : public engine::Component {
 public:
  // Only the corners' x and z matter; `first` must hold the smaller x and z.
  void SetCorners(engine::Transform* first, engine::Transform* second) {
    _firstPoint = first;
    _secondPoint = second;
  }

  // A point of the rectangle, both edges included, on the ground plane (y = 0).
  engine::Vector3 GetRandomPosition() const;
  // A point 2 or 3 times `direction` from the world origin (not from the animal), clamped to the
  // rectangle in x and z. With the farm centred on the origin that is a spot on the side the
  // direction points to, which is all a crowded animal needs to step aside.
  engine::Vector3 GetRandomPosition(const engine::Vector3& direction) const;

 private:
  engine::Vector3 First() const;
  engine::Vector3 Second() const;

  engine::Ref<engine::Transform> _firstPoint;
  engine::Ref<engine::Transform> _secondPoint;
};

}  // namespace game
