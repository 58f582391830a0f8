#pragma once
#include "game/services/i_moving.h"

namespace game {

// Proportional: each frame covers the fraction frame time x speed (clamped to [0, 1]) of the
// remaining way, so motions ease out and never quite arrive on their own.
class LerpMoving final : public IMoving {
 public:
  engine::Vector3 GetPosition(const engine::Vector3& position, const engine::Vector3& target,
                              float speed) const override;
};

}  // namespace game
