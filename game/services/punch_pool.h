#pragma once
#include "game/services/particle_pool.h"

namespace game {

// Hit sparks.
class PunchPool final : public ParticlePool<PunchPool> {};

}  // namespace game
