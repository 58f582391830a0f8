/*
 * Runs the same checks over six multiplier types that keep their value in the active preferences,
 * then checks their base type alone. The fixture puts an in-memory store behind engine::Prefs(),
 * so what a test writes there is what a multiplier finds. An entry written before Make tests
 * loading; one written after it tests what a raise starts from.
 */
#include "game/economy/stat_multiplier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/store/store.h"
#include "game/economy/damage_multiplier.h"
#include "game/economy/environment_multiplier.h"
#include "game/economy/health_multiplier.h"
#include "game/economy/income_multiplier.h"
#include "game/economy/nest_multiplier.h"
#include "game/economy/rare_multiplier.h"
#include "tests/support/scene_fixture.h"

namespace {

template <class M>
class StatMultiplierTest : public testing_support::SceneTest {
 protected:
  StatMultiplierTest() : store_(engine::Store::OpenInMemory()) { engine::SetActivePrefs(store_.get()); }
  ~StatMultiplierTest() override { engine::SetActivePrefs(nullptr); }

  // Built the way the scene builds it: the start value is set before the component is created.
  M* Make(float startValue) {
    engine::GameObject* o = scene().CreateObject("Multiplier");
    engine::Scene::Batch batch(scene());
    M* m = o->AddComponent<M>();
    m->multiplier = startValue;
    return m;
  }
  // Asks a temporary M, made outside the scene, for its type name, so M must be
  // default-constructible.
  std::string Key() const { return std::string(M().GetTypeName()); }

  std::unique_ptr<engine::Store> store_;
};

using Multipliers = ::testing::Types<game::DamageMultiplier, game::EnvironmentMultiplier, game::HealthMultiplier,
                                     game::IncomeMultiplier, game::NestMultiplier, game::RareMultiplier>;
TYPED_TEST_SUITE(StatMultiplierTest, Multipliers);

TYPED_TEST(StatMultiplierTest, FreshInstallKeepsTheStartValue) {
  EXPECT_FLOAT_EQ(this->Make(1.0f)->Multiplier(), 1.0f);
  // Still 2.5 although a multiplier of this type already exists: creating the first one stored
  // nothing.
  EXPECT_FLOAT_EQ(this->Make(2.5f)->Multiplier(), 2.5f);
  EXPECT_FALSE(engine::Prefs().HasKey(this->Key()));
}

TYPED_TEST(StatMultiplierTest, StoredValueReplacesTheStartValueOnCreation) {
  engine::Prefs().SetFloat(this->Key(), 2.9f);
  EXPECT_FLOAT_EQ(this->Make(1.0f)->Multiplier(), 2.9f);
}

TYPED_TEST(StatMultiplierTest, IncreasesStoreUnderTheTypeNameWhateverNameIsPassed) {
  engine::Prefs().SetFloat(this->Key(), 2.0f);
  TypeParam* m = this->Make(1.0f);
  std::vector<float> raised;
  m->OnMultiplierChanged.Subscribe([&](game::StatMultiplier* who) {
    EXPECT_EQ(who, m);
    raised.push_back(who->Multiplier());
  });
  game::StatMultiplier* base = m;  // upgrades call through the base
  base->IncreaseBy(1.0f);
  base->IncreaseBy(1.0f, "SomethingElse");
  // The stored 2.0 has replaced the start value 1.0, so the raises give 3.0 and 4.0; both listener
  // calls already see the new value.
  EXPECT_EQ(raised, (std::vector<float>{3.0f, 4.0f}));
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat(this->Key()), 4.0f);
  EXPECT_FALSE(engine::Prefs().HasKey("SomethingElse"));
}

TYPED_TEST(StatMultiplierTest, IncreaseReadsTheStoreNotTheFieldWhenBothExist) {
  // Another multiplier of the same kind (a reloaded scene) may have written since this one loaded.
  TypeParam* m = this->Make(1.0f);
  engine::Prefs().SetFloat(this->Key(), 5.0f);
  // The field holds 1.0 and the store 5.0. Raising from the field would give 1.5 and overwrite the
  // other multiplier's progress.
  m->IncreaseBy(0.5f);
  EXPECT_FLOAT_EQ(m->Multiplier(), 5.5f);
}

class BaseStatMultiplierTest : public StatMultiplierTest<game::StatMultiplier> {};

TEST_F(BaseStatMultiplierTest, BaseIncreasesUnderTheGivenName) {
  game::StatMultiplier* m = Make(3.0f);
  // Nothing is stored under "Custom" yet, so the raise starts from the field: 3.0 + 2.0 = 5.0.
  m->IncreaseBy(2.0f, "Custom");
  EXPECT_FLOAT_EQ(m->Multiplier(), 5.0f);
  EXPECT_FLOAT_EQ(engine::Prefs().GetFloat("Custom"), 5.0f);
  m->Load("Custom");
  EXPECT_FLOAT_EQ(m->Multiplier(), 5.0f);
}

}  // namespace
