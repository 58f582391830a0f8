#pragma once
#include "game/services/particle_pool.h"

namespace game {

// Bursts for defeated creatures.
class MobDeathsPool final : public ParticlePool<MobDeathsPool> {};

}  // namespace game
