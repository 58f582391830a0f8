#pragma once
#include "game/services/i_moving.h"

namespace game {

// Constant speed: frame time x speed units per frame, landing on the target instead of overshooting.
class TowardsMoving final : public IMoving {
 public:
  engine::Vector3 GetPosition(const engine::Vector3& position, const engine::Vector3& target,
                              float speed) const override;
};

}  // namespace game
