#pragma once
// How a position advances toward a goal in one frame. The implementations hold no state, so the
// movement service shares one object of each (MovementSystem::Towards, MovementSystem::Lerp).
#include "engine/math/math.h"

namespace game {

class IMoving {
 public:
  virtual ~IMoving() = default;
  // The position reached after one frame's step from `position` toward `target` at `speed`.
  virtual engine::Vector3 GetPosition(const engine::Vector3& position, const engine::Vector3& target,
                                      float speed) const = 0;
};

}  // namespace game
