/*
 * Steps by a clamped share of the gap: 0.5 s at speed 4 gives 1 instead of 2, so a long frame
 * lands on the target rather than past it.
 */
#include "game/services/lerp_moving.h"

#include "engine/time/time.h"

namespace game {

engine::Vector3 LerpMoving::GetPosition(const engine::Vector3& position, const engine::Vector3& target,
                                        float speed) const {
  const float t = engine::math::Clamp01(engine::Time().delta * speed);
  return position + (target - position) * t;
}

}  // namespace game
