#pragma once
// On the root of every pooled particle effect: sends the effect back to its pool as soon as its
// object is deactivated, typically by the effect's own end action. Nothing else should push a
// registered particle.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/services/pool.h"

namespace game {

class PoolParticle : public engine::Component {
 public:
  // The pool it goes back to; absent until a pool registers itself.
  engine::Ref<Pool<PoolParticle>> pool;

  void SetPool(Pool<PoolParticle>* p) { pool = p; }
  void OnDisabled() override;
};

}  // namespace game
