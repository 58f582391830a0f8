#pragma once
// Opens the farm's nests as the nest multiplier grows: the whole part of the NestMultiplier on the
// same object is the number of nests open, taken from the front of `_nests` (the order they open).
// Applied before the first frame and after every increase; nothing is ever closed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

namespace game {

class NestManager : public engine::Component {
 public:
  // The nest objects in the order in which they open; the first opens first.
  std::vector<engine::Ref<engine::Transform>> _nests;

  // Activates the first `count` nests (clamped to the list); the others keep their state.
  void UpdateNests(int count);
  // The number of nests a multiplier value opens, clamped to the nests there are (logged when not).
  int NestsFor(float multiplier) const;

  void OnStart() override;
};

}  // namespace game
