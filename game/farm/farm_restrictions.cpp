/*
 * Picks walking targets between two corner transforms, whose positions are read again on each
 * call, so a moved corner counts at once.
 */
#include "game/farm/farm_restrictions.h"

#include "engine/random/random.h"

namespace game {

namespace {
float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

// A farm without corners collapses to the origin instead of crashing: wandering then just idles.
engine::Vector3 FarmRestrictions::First() const {
  return _firstPoint ? _firstPoint->position() : engine::Vector3{0.0f};
}
engine::Vector3 FarmRestrictions::Second() const {
  return _secondPoint ? _secondPoint->position() : engine::Vector3{0.0f};
}

engine::Vector3 FarmRestrictions::GetRandomPosition() const {
  const engine::Vector3 a = First();
  const engine::Vector3 b = Second();
  const float x = engine::Random::Range(a.x, b.x);
  const float z = engine::Random::Range(a.z, b.z);
  return {x, 0.0f, z};
}

engine::Vector3 FarmRestrictions::GetRandomPosition(const engine::Vector3& direction) const {
  const engine::Vector3 a = First();
  const engine::Vector3 b = Second();
  // The integer Range leaves out its upper end, so r is 2 or 3. With direction.x = 1.5 and r = 3,
  // x comes to 4.5 and is clamped to b.x if that is 3.4.
  const float r = static_cast<float>(engine::Random::Range(2, 4));
  return {Clamp(direction.x * r, a.x, b.x), direction.y * r, Clamp(direction.z * r, a.z, b.z)};
}

}  // namespace game
