#pragma once
// A nest of the farm. Pairing reserves it, an egg occupies it, hatching frees it. A nest takes part
// in pairing only while its object is active (the nest upgrade opens more of them).
#include "engine/core/component.h"

namespace game {

class NestObject : public engine::Component {
 public:
  // Reserved by a leader on its way, or holding an egg.
  bool Busy = false;
  // Place in the population manager's nest list, saved with the egg lying here.
  int Index = 0;
};

}  // namespace game
