// Nests and scenery following their multipliers: how a stored or raised value becomes a count or a
// stage, what is clamped, and what a switch touches.
#include "game/economy/environment_manager.h"
#include "game/economy/nest_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/routine/routine.h"
#include "engine/store/store.h"
#include "game/economy/environment_multiplier.h"
#include "game/economy/nest_multiplier.h"
#include "game/economy/stat_multiplier.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(WholeMultiplier, TruncatesTowardZeroToleratingSummedStepsAndClampsTheRest) {
  // Twenty steps of 0.1 from 1 should make 3 but land just below it in float. The function has to
  // give 3 here while still cutting 2.9 to 2, so its tolerance is far smaller than one step.
  float summed = 1.0f;
  for (int i = 0; i < 20; ++i) summed += 0.1f;
  ASSERT_LT(summed, 3.0f) << "the float sum falls short of 3, which is the point";
  struct Case {
    float value;
    int lo, hi, whole;
    bool clamped;
  };
  // NaN falls to the lower bound, as the row with 2 as its bound shows, and infinity to the upper
  // one. The flag marks a value that was out of range or no number, not a mere lost fraction: 2.9
  // to 2 leaves it false.
  const Case cases[] = {{0.0f, 0, 6, 0, false},    {2.9f, 0, 6, 2, false},      {summed, 0, 6, 3, false},
                        {-2.9f, -9, 9, -2, false}, {7.0f, 0, 6, 6, true},       {-1.0f, 0, 6, 0, true},
                        {kNaN, 0, 6, 0, true},     {kNaN, 2, 6, 2, true},       {1e30f, 0, 6, 6, true},
                        {-1e30f, -5, 5, -5, true}, {std::numeric_limits<float>::infinity(), 0, 3, 3, true}};
  for (const Case& c : cases) {
    const game::WholeValue v = game::WholeMultiplier(c.value, c.lo, c.hi);
    EXPECT_EQ(v.value, c.whole) << c.value;
    EXPECT_EQ(v.clamped, c.clamped) << c.value;
  }
}

class GrowthTest : public testing_support::SceneTest {
 protected:
  // Members are ready before this body runs, so the store exists here; the destructor clears the
  // pointer before the store is destroyed.
  GrowthTest() { engine::SetActivePrefs(store.get()); }
  ~GrowthTest() override { engine::SetActivePrefs(nullptr); }

  // The multiplier and its manager on one object, created as a scene creates them; started by one frame.
  template <class M, class Manager>
  Manager* Make(float start) {
    // Nothing has started when this returns, so a test can still fill the manager's list of nests
    // or packs before the first frame reads it.
    engine::Scene::Batch batch(scene());
    engine::GameObject* o = scene().CreateObject("Multipliers");
    o->AddComponent<M>()->multiplier = start;
    return o->AddComponent<Manager>();
  }
  engine::GameObject* Object(const std::string& name, bool active) {
    engine::GameObject* o = scene().CreateObject(name);
    o->SetActive(active);
    return o;
  }

  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
};

struct NestCase {
  const char* name;
  float stored;
  int open;
  bool logged;
};

class NestGrowthTest : public GrowthTest, public ::testing::WithParamInterface<NestCase> {};

TEST_P(NestGrowthTest, TheStoredMultiplierOpensItsWholePartOfTheNests) {
  const NestCase& c = GetParam();
  constexpr int kNests = 4;
  // The store keeps no NaN: that one arrives as the scene's start value instead.
  if (!std::isnan(c.stored)) store->SetFloat("NestMultiplier", c.stored);
  // With nothing in the store the multiplier keeps its start value, which is how NaN reaches the
  // manager; in the other rows the stored value replaces the 1.
  auto* manager = Make<game::NestMultiplier, game::NestManager>(std::isnan(c.stored) ? c.stored : 1.0f);
  std::vector<engine::GameObject*> nests;
  for (int i = 0; i < kNests; ++i) {
    nests.push_back(Object("Nest " + std::to_string(i), false));
    manager->_nests.emplace_back(&nests.back()->transform());
  }
  engine::LogCapture log;
  Frames(1);
  for (int i = 0; i < kNests; ++i) EXPECT_EQ(nests[static_cast<std::size_t>(i)]->activeSelf(), i < c.open) << i;
  EXPECT_EQ(log.Contains("nest multiplier"), c.logged);
}

// Four nests make 4 the upper limit: 4.0 fits without a log line, while 6.0 and 3e38 also open
// four but are logged. Negative and NaN open none and are logged too.
INSTANTIATE_TEST_SUITE_P(Growth, NestGrowthTest,
                         ::testing::Values(NestCase{"Zero", 0.0f, 0, false}, NestCase{"One", 1.0f, 1, false},
                                           NestCase{"JustUnderThree", 2.9f, 2, false},
                                           NestCase{"Every", 4.0f, 4, false}, NestCase{"TwoMore", 6.0f, 4, true},
                                           NestCase{"Negative", -3.0f, 0, true}, NestCase{"NaN", kNaN, 0, true},
                                           NestCase{"Huge", 3e38f, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrowthTest, RaisingTheNestMultiplierOpensTheNextNestAndClosesNone) {
  auto* manager = Make<game::NestMultiplier, game::NestManager>(1.0f);
  engine::GameObject* first = Object("Nest 0", false);
  engine::GameObject* second = Object("Nest 1", false);
  engine::GameObject* third = Object("Nest 2", true);  // open in the scene already
  for (auto* n : {first, second, third}) manager->_nests.emplace_back(&n->transform());
  Frames(1);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  EXPECT_TRUE(third->activeSelf()) << "nests past the count keep their scene state";
  // 1 + 1 = 2 opens the nest at index 1 inside this call; no frame runs before the check.
  manager->gameObject()->GetComponent<game::NestMultiplier>()->IncreaseBy(1.0f);
  EXPECT_TRUE(second->activeSelf());
}

// A routine that counts the frames its object runs: deactivating the object would stop it.
class Ticker : public engine::Component {
 public:
  int ticks = 0;
  void OnStart() override { StartRoutine(Tick()); }

 private:
  // Counts once when started and once per frame after that, so the gain over a stretch equals the
  // frames it ran.
  engine::Routine Tick() {
    for (;;) {
      ++ticks;
      co_await engine::NextFrame{};
    }
  }
};

class PackTest : public GrowthTest {
 protected:
  // Pack 0: a, shared; pack 1: b, shared; pack 2: c.
  game::EnvironmentManager* Build(float stored) {
    // The stored stage replaces the 0 given to Make. Calling this again leaves the earlier objects
    // in the scene and points the fields at a new set, so a test that wants a clean scene destroys
    // them first.
    store->SetFloat("EnvironmentMultiplier", stored);
    manager = Make<game::EnvironmentMultiplier, game::EnvironmentManager>(0.0f);
    a = Object("A", true);
    b = Object("B", true);
    c = Object("C", true);
    shared = Object("Shared", true);
    ticker = shared->AddComponent<Ticker>();
    manager->_packs = {{{a, shared}}, {{b, shared}}, {{c}}};
    Frames(1);
    return manager;
  }
  std::string Shown() const {
    std::string out;
    for (auto* o : {a, b, c, shared})
      if (o->activeSelf()) out += o->name();
    return out;
  }

  game::EnvironmentManager* manager = nullptr;
  engine::GameObject *a = nullptr, *b = nullptr, *c = nullptr, *shared = nullptr;
  Ticker* ticker = nullptr;
};

TEST_F(PackTest, StartUpShowsTheStoredStageOnly) {
  // 0.999999 counts as 1 by the same tolerance as for summed steps, while 2.9 is cut to 2.
  for (const auto& [stored, shown] : {std::pair{0.0f, "AShared"}, {1.0f, "BShared"}, {2.9f, "C"},
                                      {0.999999f, "BShared"}}) {
    Build(stored);
    EXPECT_EQ(Shown(), shown) << stored;
    for (auto* o : {a, b, c, shared}) scene().Destroy(o);
    scene().Destroy(manager->gameObject());
    Frames(1);
  }
}

TEST_F(PackTest, ASwitchTouchesOnlyWhatChangesSoASharedObjectKeepsRunning) {
  Build(1.0f);
  Frames(3);
  const int before = ticker->ticks;
  auto* multiplier = manager->gameObject()->GetComponent<game::EnvironmentMultiplier>();
  multiplier->IncreaseBy(1.0f);  // 1 -> 2: b and shared off, c on
  EXPECT_EQ(Shown(), "C");
  multiplier->IncreaseBy(-2.0f);  // back to 0 (a test's liberty): a on, shared on again
  EXPECT_EQ(Shown(), "AShared");
  // A fresh set at stage 0, so the ticker has run without a break up to the switch.
  Build(0.0f);
  Frames(2);
  const int running = ticker->ticks;
  manager->UpdateEnv(1);  // 0 -> 1: the shared object stays on and its routine keeps ticking
  Frames(2);
  EXPECT_EQ(Shown(), "BShared");
  // Exactly two more ticks in two frames: switching the shared object off and on again would have
  // ended its routine.
  EXPECT_EQ(ticker->ticks, running + 2);
  EXPECT_GT(before, 0);
}

TEST_F(PackTest, OutOfRangeStagesAreClampedAndAnEmptyListDoesNothing) {
  engine::LogCapture log;
  Build(7.0f);
  EXPECT_EQ(Shown(), "C");
  EXPECT_TRUE(log.Contains("environment multiplier"));
  // With three packs the stages run from 0 to 2, so -4 lands on 0 and 99 on 2, as 7 did at
  // start-up.
  manager->UpdateEnv(-4);
  EXPECT_EQ(Shown(), "AShared");
  manager->UpdateEnv(99);
  EXPECT_EQ(Shown(), "C");

  manager->_packs.clear();
  manager->UpdateEnv(0);
  EXPECT_EQ(Shown(), "C") << "without packs nothing is touched";
  EXPECT_EQ(manager->PackFor(kNaN), 0);
}

}  // namespace
