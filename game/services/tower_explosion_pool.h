#pragma once
#include "game/services/particle_pool.h"

namespace game {

// Explosion bursts of towers.
class TowerExplosionPool final : public ParticlePool<TowerExplosionPool> {};

}  // namespace game
