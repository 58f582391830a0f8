#pragma once
#include "game/services/particle_pool.h"

namespace game {

// Explosion bursts.
class ExplosionPool final : public ParticlePool<ExplosionPool> {};

}  // namespace game
