/*
 * Checks the stack behaviour of the pools and how they register themselves. PoolTest covers taking
 * and returning elements with a hearts pool and a text pool; ParticlePoolTest repeats the
 * registration checks for six particle pool types. The helpers set a pool's fields inside a batch
 * and then run the pending starts, so its copies exist before a test calls Pop. The two kinds
 * differ when a second pool appears: a newer particle pool destroys the older one, while a newer
 * text pool leaves it alive.
 */
#include "game/services/pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/log/log.h"
#include "game/services/deaths_pool.h"
#include "game/services/explosion_pool.h"
#include "game/services/hearts_pool.h"
#include "game/services/mob_deaths_pool.h"
#include "game/services/punch_pool.h"
#include "game/services/text_pool.h"
#include "game/services/tower_explosion_pool.h"
#include "tests/game/services/pool_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

using services_test::kTemplatePlace;

class PoolTest : public testing_support::SceneTest {
 protected:
  // A hearts pool made the way the scene makes it: fields first, copies before the first frame.
  game::HeartsPool* MakeHearts(int count) {
    engine::GameObject* o = scene().CreateObject("HeartsPool");
    // Away from the origin on purpose: a copy placed relative to the pool would land at (11, 2, 3)
    // instead of the template's (1, 2, 3).
    o->transform().SetPosition(engine::Vector3(10, 0, 0));
    game::HeartsPool* pool;
    {
      engine::Scene::Batch batch(scene());
      pool = o->AddComponent<game::HeartsPool>();
      pool->count = count;
      pool->prefab = particle.get();
    }
    scene().RunPendingStarts();
    return pool;
  }
  game::TextPool* MakeTexts(int count) {
    engine::GameObject* o = scene().CreateObject("TextPool");
    game::TextPool* pool;
    {
      engine::Scene::Batch batch(scene());
      pool = o->AddComponent<game::TextPool>();
      // The text pool spells these fields with capitals, unlike the particle pools, so the two
      // helpers can't share one template as they stand.
      pool->Count = count;
      pool->Prefab = text.get();
    }
    scene().RunPendingStarts();
    return pool;
  }

  std::unique_ptr<engine::Prefab> particle = services_test::ParticleTemplate();
  std::unique_ptr<engine::Prefab> text = services_test::TextTemplate();
};

TEST_F(PoolTest, EmptyPoolHandsOutNothing) {
  EXPECT_EQ(MakeHearts(0)->Pop(), nullptr);
  EXPECT_EQ(MakeTexts(0)->Pop(), nullptr);
}

TEST_F(PoolTest, PoppedElementIsActiveAndStillUnderThePoolAtItsTemplatePlace) {
  game::HeartsPool* pool = MakeHearts(1);
  game::PoolParticle* p = pool->Pop();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->gameObject()->activeInHierarchy());
  EXPECT_EQ(p->transform().parent(), &pool->transform());
  EXPECT_EQ(p->transform().position(), kTemplatePlace);
}

TEST_F(PoolTest, FreeCopiesAreInactiveChildren) {
  game::TextPool* pool = MakeTexts(3);
  ASSERT_EQ(pool->transform().childCount(), 3);
  // Being children and inactive is how free copies wait; Pop activates one without moving it to
  // another parent.
  for (engine::Transform* c : pool->transform().children()) EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_EQ(pool->FreeCount(), 3u);
}

TEST_F(PoolTest, TwoElementsThenNothingThenTheOneReturned) {
  game::TextPool* pool = MakeTexts(2);
  game::PopupText* a = pool->Pop();
  game::PopupText* b = pool->Pop();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // An exhausted pool returns null and does not grow, so callers have to check the result.
  EXPECT_EQ(pool->Pop(), nullptr);
  pool->Push(a);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(pool->Pop(), a);
}

TEST_F(PoolTest, LastReturnedIsHandedOutFirst) {
  game::TextPool* pool = MakeTexts(3);
  std::vector<game::PopupText*> out{pool->Pop(), pool->Pop(), pool->Pop()};
  pool->Push(out[1]);
  pool->Push(out[0]);
  pool->Push(out[2]);
  // The pushes went 1, 0, 2, so a stack gives back 2, 0, 1.
  EXPECT_EQ(pool->Pop(), out[2]);
  EXPECT_EQ(pool->Pop(), out[0]);
  EXPECT_EQ(pool->Pop(), out[1]);
}

TEST_F(PoolTest, CreateReturnsTheFreeElementsTopFirst) {
  game::TextPool* pool = MakeTexts(2);
  std::vector<game::PopupText*> free = pool->Create(1, text.get());
  // Two copies from MakeTexts plus the one added here: the result lists the whole free stack, not
  // just the new copy.
  ASSERT_EQ(free.size(), 3u);
  EXPECT_EQ(pool->Pop(), free[0]);
  EXPECT_EQ(pool->Pop(), free[1]);
}

TEST_F(PoolTest, PushingTheSameElementTwiceStacksItOnce) {
  game::TextPool* pool = MakeTexts(2);
  game::PopupText* a = pool->Pop();
  pool->Push(a);
  // The second push finds the element already free. Stacking it again would give a count of 3 for
  // two copies, and later hand one element to two users.
  pool->Push(a);
  EXPECT_EQ(pool->FreeCount(), 2u);
}

TEST_F(PoolTest, TemplateWithoutTheElementComponentGivesNoElements) {
  engine::Prefab bare("Bare", [](engine::Scene& s, engine::Transform* parent) { return s.CreateObject("Bare", parent); });
  engine::LogCapture log;
  // The capture must exist before Create runs, or the message logged there would be missed.
  game::HeartsPool* pool = MakeHearts(0);
  pool->Create(2, &bare);
  EXPECT_EQ(pool->Pop(), nullptr);
  EXPECT_TRUE(log.Contains("pool: "));
}

TEST_F(PoolTest, NewerTextPoolOnlyTakesOverTheRegistration) {
  game::TextPool* older = MakeTexts(1);
  game::TextPool* newer = MakeTexts(1);
  EXPECT_EQ(game::TextPool::instance, newer);
  EXPECT_FALSE(older->IsDestroyed());
  // The older pool is no longer the registered one, so its destruction must not clear the instance
  // that now belongs to the newer.
  scene().Destroy(older->gameObject());
  scene().Frame(0.1f);
  EXPECT_EQ(game::TextPool::instance, newer);
}

// ---- The six particle pools share one life ----------------------------------------------------

template <class P>
class ParticlePoolTest : public testing_support::SceneTest {
 protected:
  // Works for any pool type with count and prefab fields of these names, which the types listed
  // below share.
  P* Make(int count) {
    engine::GameObject* o = scene().CreateObject("Pool");
    P* pool;
    {
      engine::Scene::Batch batch(scene());
      pool = o->template AddComponent<P>();
      pool->count = count;
      pool->prefab = particle.get();
    }
    scene().RunPendingStarts();
    return pool;
  }
  std::unique_ptr<engine::Prefab> particle = services_test::ParticleTemplate();
};

using ParticlePools = ::testing::Types<game::DeathsPool, game::ExplosionPool, game::HeartsPool, game::MobDeathsPool,
                                       game::PunchPool, game::TowerExplosionPool>;
// Runs each typed test once per listed pool, so the two tests below become twelve. A new particle
// pool joins by being added to the list.
TYPED_TEST_SUITE(ParticlePoolTest, ParticlePools);

TYPED_TEST(ParticlePoolTest, RegistersItselfWithItsElementsBeforeTheFirstFrame) {
  // The base class depends on the type parameter here, so inherited members are reached through
  // this->.
  TypeParam* pool = this->Make(2);
  EXPECT_EQ(TypeParam::instance, pool);
  game::PoolParticle* a = pool->Pop();
  game::PoolParticle* b = pool->Pop();
  ASSERT_TRUE(a && b);
  // Each copy must know its own pool, since that reference is what sends it back when it is
  // deactivated.
  EXPECT_EQ(a->pool.get(), pool);
  EXPECT_EQ(b->pool.get(), pool);
}

TYPED_TEST(ParticlePoolTest, NewerPoolDestroysTheOlder) {
  TypeParam* older = this->Make(1);
  TypeParam* newer = this->Make(1);
  EXPECT_TRUE(older->IsDestroyed());
  EXPECT_EQ(TypeParam::instance, newer);
  this->scene().Destroy(newer->gameObject());
  this->scene().Frame(0.1f);
  // With the older pool already destroyed, nothing takes over the registration and it falls back
  // to null.
  EXPECT_EQ(TypeParam::instance, nullptr);
}

}  // namespace
