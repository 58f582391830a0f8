#include "game/services/pool_particle.h"

namespace game {

void PoolParticle::OnDisabled() {
  // A pool that is going away, or an effect that is itself being removed, has nowhere to return.
  if (IsDestroyed()) return;
  Pool<PoolParticle>* p = pool.get();
  if (p && !p->IsDestroyed()) p->Push(this);
}

}  // namespace game
