/*
 * Steps a position straight towards a target.
 */
#include "game/services/towards_moving.h"

#include <cmath>

#include "engine/time/time.h"

namespace game {

engine::Vector3 TowardsMoving::GetPosition(const engine::Vector3& position, const engine::Vector3& target,
                                           float speed) const {
  const float step = engine::Time().delta * speed;
  const engine::Vector3 d = target - position;
  const float d2 = (d.x * d.x + d.y * d.y) + d.z * d.z;
  // Zero distance must return before the division below. With step 0.5 and distance 0.3, 0.09 <=
  // 0.25 lands on the target.
  if (d2 == 0.0f || (step >= 0.0f && d2 <= step * step)) return target;
  return position + d / std::sqrt(d2) * step;
}

}  // namespace game
