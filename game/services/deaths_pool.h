#pragma once
#include "game/services/particle_pool.h"

namespace game {

// Bursts for animals that die; nothing takes them yet, but they return like the others.
class DeathsPool final : public ParticlePool<DeathsPool> {};

}  // namespace game
