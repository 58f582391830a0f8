/*
 * Checks how a particle finds its way back to the pool it came from. MakePool builds a filled
 * pool, a test pops a particle and then deactivates it, pushes it or cuts its link to the pool,
 * and FreeCount and the next Pop show whether it went back, and how often.
 */
#include "game/services/pool_particle.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/fx/particle_effect.h"
#include "game/services/hearts_pool.h"
#include "tests/game/services/pool_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

class PoolParticleTest : public testing_support::SceneTest {
 protected:
  game::HeartsPool* MakePool(int count, const engine::Prefab* prefab) {
    engine::GameObject* o = scene().CreateObject("HeartsPool");
    game::HeartsPool* pool;
    {
      // Count and prefab are set while the batch is open, so they are in place before the pool
      // makes its copies.
      engine::Scene::Batch batch(scene());
      pool = o->AddComponent<game::HeartsPool>();
      pool->count = count;
      pool->prefab = prefab;
    }
    scene().RunPendingStarts();
    return pool;
  }
  std::unique_ptr<engine::Prefab> particle = services_test::ParticleTemplate();
};

TEST_F(PoolParticleTest, DeactivatedParticleIsBackOnTheStackOnce) {
  game::HeartsPool* pool = MakePool(2, particle.get());
  game::PoolParticle* p = pool->Pop();
  EXPECT_EQ(pool->FreeCount(), 1u);
  p->gameObject()->SetActive(false);
  EXPECT_EQ(pool->FreeCount(), 2u);
  EXPECT_EQ(pool->Pop(), p);
}

// Pushing a registered particle deactivates it, and the deactivation pushes it as well.
TEST_F(PoolParticleTest, DirectPushOfARegisteredParticleStacksItOnce) {
  game::HeartsPool* pool = MakePool(2, particle.get());
  game::PoolParticle* p = pool->Pop();
  pool->Push(p);
  EXPECT_EQ(pool->FreeCount(), 2u);
  EXPECT_EQ(pool->Pop(), p);
  // Had the particle been stacked twice, this Pop would return it again and two users would share
  // one effect.
  EXPECT_NE(pool->Pop(), p);
  EXPECT_EQ(pool->Pop(), nullptr);
}

TEST_F(PoolParticleTest, UnregisteredParticleStaysOutWhenDeactivated) {
  game::HeartsPool* pool = MakePool(1, particle.get());
  game::PoolParticle* p = pool->Pop();
  // The particle's own reference is what leads it back, so without it the deactivation leaves the
  // stack alone.
  p->pool.reset();
  p->gameObject()->SetActive(false);
  EXPECT_EQ(pool->FreeCount(), 0u);
}

TEST_F(PoolParticleTest, EffectEndActionSendsTheBurstBack) {
  engine::Prefab burst("Hearts", [](engine::Scene& s, engine::Transform* parent) {
    engine::GameObject* o = s.CreateObject("Hearts", parent);
    o->AddComponent<game::PoolParticle>();
    auto* fx = o->AddComponent<engine::ParticleEffect>();
    fx->duration = 0.1f;
    fx->lifetime = 0.2f;
    fx->endAction = engine::ParticleEndAction::Deactivate;
    return o;
  });
  game::HeartsPool* pool = MakePool(1, &burst);
  game::PoolParticle* p = pool->Pop();
  ASSERT_NE(p, nullptr);
  // Three seconds in all, well past the 0.1 duration plus 0.2 lifetime, so the effect has finished
  // and its end action has run.
  Frames(60, 0.05f);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(pool->FreeCount(), 1u);
}

TEST_F(PoolParticleTest, ParticleOfADestroyedPoolDoesNotGoBack) {
  game::HeartsPool* pool = MakePool(1, particle.get());
  game::PoolParticle* p = pool->Pop();
  scene().Destroy(pool);  // the component only: the copies stay in the scene
  p->gameObject()->SetActive(false);
  EXPECT_EQ(pool->FreeCount(), 0u);
}

}  // namespace
