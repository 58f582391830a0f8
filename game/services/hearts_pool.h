#pragma once
#include "game/services/particle_pool.h"

namespace game {

// Heart bursts shown when two animals meet.
class HeartsPool final : public ParticlePool<HeartsPool> {};

}  // namespace game
