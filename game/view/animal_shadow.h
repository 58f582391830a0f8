#pragma once
// A shadow that sticks to the ground: a ray from above the animal finds the ground under it, and
// every physics step the shadow object is put there (a little above, so it never sinks into the
// grass), however high the animal jumps; the ray is cast again once the animal has gone
// kRecastDistance across. Over a gap the shadow stays where it last was.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class AnimalShadow : public engine::Component {
 public:
  static constexpr float kRayHeight = 5.0f;
  static constexpr float kRayLength = 10.0f;
  static constexpr float kLift = 0.05f;
  // How far the animal goes across the ground before its ray is cast again: the farm's ground is
  // flat, and at a step the shadow is at most this late to climb (an eighth of a body).
  static constexpr float kRecastDistance = 0.1f;

  engine::Ref<engine::Transform> _headPlace;
  engine::Ref<engine::Transform> _backLegPlace;  // may be absent
  engine::Ref<engine::Transform> _shadowTransform;
  std::uint32_t _groundMask = 0;
  engine::Vector3 _offsetPosition{0.0f};  // from the places, before the first frame

  void OnStart() override;
  void OnStep() override;

 private:
  // The ground under the last spot a ray was cast from. An animal standing still (or only jumping),
  // or walking less than kRecastDistance from there, is taken to be over the same ground, so its
  // shadow is placed again without casting: the ground never moves.
  bool hasGround_ = false;
  float groundX_ = 0.0f, groundZ_ = 0.0f, groundY_ = 0.0f;
  // The animal's transform version when its shadow was last put down, while placed_.
  bool placed_ = false;
  std::uint32_t placedVersion_ = 0;
};

}  // namespace game
