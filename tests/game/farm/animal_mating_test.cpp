/*
 * Drives a pair of farm animals through courtship, the pause after they meet, the walk to the nest
 * and the laying of the egg, then repeats the run with an animal sold or removed part-way. The
 * tests step frames until a condition marks the next stage, so each wait starts from the state the
 * one before it left. Results are read from the animals and nests themselves and from the hearts,
 * babies and eggs gathered by the shared farm fixture.
 */
#include "game/farm/animal_mating.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "game/services/parallel_action_system.h"
#include "tests/support/farm_fixture.h"

namespace {

using game::AnimalMating;

class AnimalMatingTest : public testing_support::FarmTest {
 protected:
  // Tests the condition before each frame and once more after the last, so a state that already
  // holds costs no frame and one reached on frame maxFrames still counts. The default of 1800
  // frames is thirty seconds at 60 frames a second; running out returns false instead of hanging.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 60 * 30) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // The animal counts as pausing while a task in the shared system names it as Parent. The pointer
  // is only compared, not followed, so the sale test can ask about an animal that has already been
  // removed.
  static bool Pausing(AnimalMating* a) {
    for (const auto& t : game::ParallelActionSystem::instance->tasks())
      if (t->Parent.get() == a) return true;
    return false;
  }
  // A leader and a partner four units apart with a nest to one side, both idling with a long timer
  // so only the test starts pairings.
  void SetUpPair() {
    leader = AddAnimal({-2, 0, 0}, 100.0f);
    partner = AddAnimal({2, 0, 0}, 100.0f);
    nest = AddNest({0, 0, 2});
    PlaceEggsFor(leader);
    Frames(1);
  }
  AnimalMating* leader = nullptr;
  AnimalMating* partner = nullptr;
  game::NestObject* nest = nullptr;
};

TEST_F(AnimalMatingTest, LoneAnimalAnnouncesReadinessEveryIdleTimerAndStaysIdle) {
  AnimalMating* a = AddAnimal({0, 0, 0}, 5.0f);
  int ready = 0;
  a->OnCanMating.Subscribe([&](AnimalMating* m) {
    EXPECT_EQ(m, a);
    ++ready;
  });
  // Sixteen seconds with a five-second timer: readiness falls at about 5, 10 and 15, and the spare
  // second keeps the third clear of the edge.
  Frames(60 * 16);
  EXPECT_EQ(ready, 3);
  EXPECT_FALSE(a->Busy());
  EXPECT_TRUE(a->Moving()->IsMoving()) << "idle animals wander";
}

TEST_F(AnimalMatingTest, PairMeetsWithHeartsAndTheLeaderLaysInItsNest) {
  SetUpPair();
  Pair(leader, partner, nest);
  EXPECT_TRUE(leader->Busy());
  EXPECT_TRUE(partner->Busy());
  EXPECT_TRUE(nest->Busy);
  EXPECT_EQ(heartStreamsOn, 2);

  ASSERT_TRUE(RunUntil([&] { return Pausing(leader); }));
  EXPECT_EQ(heartsShown, 1) << "only the leader bursts hearts";
  EXPECT_TRUE(babies.empty()) << "the baby is merged after the pause, not at the meeting";

  ASSERT_TRUE(RunUntil([&] { return leader->IsEggRipe(); }));
  EXPECT_EQ(babies.size(), 1u);
  EXPECT_FALSE(partner->Busy()) << "the partner went back to idling after its own pause";
  EXPECT_EQ(heartStreamsOn, 0);
  // Multiplying by (1, 0, 1) drops the leader's height, so only the distance along the ground is
  // measured against the nest at height 0.
  EXPECT_LE(engine::math::Distance(leader->transform().position() * engine::Vector3(1, 0, 1),
                                   nest->transform().position()),
            AnimalMating::kNestDistance + 0.01f);
  EXPECT_EQ(leader->gameObject()->GetComponent<engine::Animator>()->triggerHistory().back(), "Egg");
  EXPECT_TRUE(leader->Busy());

  // After 60 frames without an egg, up to 70 more are allowed: 130 in all, a little over the 120
  // that two seconds take.
  Frames(60);
  EXPECT_TRUE(eggs.empty()) << "two seconds on the nest, not one";
  ASSERT_TRUE(RunUntil([&] { return !eggs.empty(); }, 70));
  ASSERT_TRUE(eggs[0]);
  EXPECT_EQ(eggs[0]->Nest(), nest);
  EXPECT_EQ(eggs[0]->Animal(), babies[0]);
  EXPECT_EQ(eggs[0]->Parent1(), leader->Animal());
  EXPECT_EQ(eggs[0]->Parent2(), partner->Animal());
  EXPECT_TRUE(nest->Busy) << "the egg occupies the nest";
  EXPECT_FALSE(leader->IsEggRipe());
  EXPECT_FALSE(leader->Busy());
  // Laying drops the leader's target while the nest stays busy for the egg, unlike
  // SetTargetNest(nullptr), which frees the nest.
  EXPECT_EQ(leader->TargetNest(), nullptr);
  EXPECT_EQ(leader->AnimalBaby(), nullptr);
  EXPECT_TRUE(leader->Moving()->IsMoving());
}

enum class Stage { Courting, Pause, ToNest, Sitting };
enum class Sold { Partner, Leader };

// eggLaid is the expected outcome: true only when the partner is sold after the baby was merged,
// since from then on the leader can finish alone.
struct SaleCase {
  Stage stage;
  Sold sold;
  bool eggLaid;
  const char* name;
};

class AnimalMatingSaleTest : public AnimalMatingTest, public testing::WithParamInterface<SaleCase> {};

TEST_P(AnimalMatingSaleTest, SellingEitherAnimalLeavesNoNestOrAnimalStuck) {
  const SaleCase& c = GetParam();
  SetUpPair();
  // Fetched before the sale, because afterwards one of the two animals can no longer be asked for
  // its record.
  const auto leaderRecord = leader->Animal();
  const auto partnerRecord = partner->Animal();
  Pair(leader, partner, nest);
  switch (c.stage) {
    case Stage::Courting:
      Frames(10);
      break;
    case Stage::Pause:
      ASSERT_TRUE(RunUntil([&] { return Pausing(leader); }));
      break;
    case Stage::ToNest:
      // A baby in the list means the pause is over; two more frames put the leader on its way, and
      // the assert makes sure it has not arrived yet, which would turn this into the Sitting case.
      ASSERT_TRUE(RunUntil([&] { return !babies.empty(); }));
      Frames(2);
      ASSERT_FALSE(leader->IsEggRipe());
      break;
    case Stage::Sitting:
      ASSERT_TRUE(RunUntil([&] { return leader->IsEggRipe(); }));
      break;
  }
  AnimalMating* gone = c.sold == Sold::Partner ? partner : leader;
  AnimalMating* stays = c.sold == Sold::Partner ? leader : partner;
  engine::Ref<AnimalMating> goneRef = gone;
  int departures = 0;
  gone->OnDestroyed.Subscribe([&](AnimalMating* a) {
    EXPECT_EQ(a, gone);
    ++departures;
  });
  int staysReady = 0;
  stays->OnCanMating.Subscribe([&](AnimalMating*) { ++staysReady; });

  // A short idle timer from here on, so a leaked second idle routine would show in the count below.
  stays->SetTimers(1.0f, 0.0f);
  gone->Destroy();
  // Read before any frame runs, so the event must be raised inside Destroy itself and once only.
  EXPECT_EQ(departures, 1);
  Frames(60 * 10);

  EXPECT_FALSE(goneRef) << "the component is removed";
  EXPECT_EQ(!eggs.empty(), c.eggLaid);
  if (c.eggLaid) {
    ASSERT_TRUE(eggs[0]);
    EXPECT_EQ(eggs[0]->Parent1(), leaderRecord);
    EXPECT_EQ(eggs[0]->Parent2(), partnerRecord) << "the sold partner's record is the second parent";
    EXPECT_TRUE(nest->Busy);
  } else {
    EXPECT_FALSE(nest->Busy) << "the reservation is released";
  }
  EXPECT_EQ(LeakedNests(), 0);
  EXPECT_EQ(StuckAnimals(), 0);
  EXPECT_FALSE(stays->Busy());
  EXPECT_FALSE(stays->IsEggRipe());
  EXPECT_EQ(stays->AnimalBaby(), nullptr) << "no stale baby record from a pause that outlived the pair";
  EXPECT_EQ(heartStreamsOn, 0);
  EXPECT_TRUE(stays->Moving()->IsMoving()) << "the one left behind wanders again";
  EXPECT_FALSE(Pausing(gone));

  // One idle routine, not two: readiness comes once per idle timer.
  stays->GoTargetNest();  // no nest now: straight back to idling
  staysReady = 0;
  // Five and a half seconds with a one-second timer give five announcements; a second routine
  // running alongside would add its own and push the count above five.
  Frames(60 * 5 + 30);
  EXPECT_EQ(staysReady, 5);
}

INSTANTIATE_TEST_SUITE_P(EachStage, AnimalMatingSaleTest,
                         testing::Values(SaleCase{Stage::Courting, Sold::Partner, false, "PartnerWhileCourting"},
                                         SaleCase{Stage::Pause, Sold::Partner, false, "PartnerDuringPause"},
                                         SaleCase{Stage::ToNest, Sold::Partner, true, "PartnerOnWayToNest"},
                                         SaleCase{Stage::Sitting, Sold::Partner, true, "PartnerWhileSitting"},
                                         SaleCase{Stage::Courting, Sold::Leader, false, "LeaderWhileCourting"},
                                         SaleCase{Stage::Pause, Sold::Leader, false, "LeaderDuringPause"},
                                         SaleCase{Stage::ToNest, Sold::Leader, false, "LeaderOnWayToNest"},
                                         SaleCase{Stage::Sitting, Sold::Leader, false, "LeaderWhileSitting"}),
                         [](const testing::TestParamInfo<SaleCase>& i) { return std::string(i.param.name); });

TEST_F(AnimalMatingTest, ReservingAnotherNestFreesTheFirst) {
  AnimalMating* a = AddAnimal({0, 0, 0});
  game::NestObject* first = AddNest({1, 0, 1});
  game::NestObject* second = AddNest({-1, 0, 1});
  a->SetTargetNest(first);
  a->SetTargetNest(second);
  EXPECT_FALSE(first->Busy);
  EXPECT_TRUE(second->Busy);
  a->SetTargetNest(nullptr);
  EXPECT_FALSE(second->Busy);
}

TEST_F(AnimalMatingTest, PartnerThatPairedAgainIsNotResetByItsFormerLeadersDeparture) {
  SetUpPair();
  AnimalMating* third = AddAnimal({0, 0, -2}, 100.0f);
  Frames(1);
  Pair(leader, partner, nest);
  // By now the partner has finished its part and idles, so it can be paired anew while the former
  // leader still sits on the first nest.
  ASSERT_TRUE(RunUntil([&] { return leader->IsEggRipe(); }));
  game::NestObject* other = AddNest({3, 0, -2});
  Pair(partner, third, other);  // the old partner now leads a pair of its own
  leader->Destroy();
  EXPECT_TRUE(partner->Busy());
  EXPECT_EQ(partner->TargetNest(), other);
  EXPECT_TRUE(other->Busy);
  EXPECT_FALSE(nest->Busy);
}

TEST_F(AnimalMatingTest, LeaderWhosePartnerVanishesWhileCourtingFreesItsNest) {
  SetUpPair();
  Pair(leader, partner, nest);
  Frames(2);
  ASSERT_TRUE(leader->Busy());
  // Removed with its object (not sold through Destroy): the leader's chase loses its target.
  scene().Destroy(partner->gameObject());
  Frames(3);
  EXPECT_FALSE(leader->Busy());
  EXPECT_EQ(leader->TargetNest(), nullptr);
  EXPECT_FALSE(nest->Busy) << "the reservation must not outlive the pairing";
}

}  // namespace
