#pragma once
// The draws that only change how things look (eye rolls, camera shakes) come from a stream of their
// own: a farm with its eyes rolling breeds exactly what it would with them still. Seeded from the
// process's seed source, so a run with --seed repeats its looks too.
#include "engine/random/random.h"

namespace game {

inline engine::SystemRandom& CosmeticRandom() {
  static engine::SystemRandom random;
  return random;
}

}  // namespace game
