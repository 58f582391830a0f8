#pragma once
// What the particle pools share: a count and a template set in the scene, one registered instance
// per pool class (a newer one destroys the older), and elements that know their pool so that they
// come back by themselves when they are deactivated.
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "game/services/pool.h"
#include "game/services/pool_particle.h"

namespace game {

template <class Self>
class ParticlePool : public Pool<PoolParticle> {
 public:
  int count = 0;
  const engine::Prefab* prefab = nullptr;

  inline static Self* instance = nullptr;

  void OnCreated() override {
    if (instance && instance != this) engine::Destroy(instance);
    instance = static_cast<Self*>(this);
  }
  void OnStart() override {
    Create(count, prefab);
    for (auto& element : poolObjects)
      if (PoolParticle* p = element.get()) p->pool = this;
  }
  void OnRemoved() override {
    if (instance == this) instance = nullptr;
  }
};

}  // namespace game
