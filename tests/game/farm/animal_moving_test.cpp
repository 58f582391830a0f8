#include "game/farm/animal_moving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/random/random.h"
#include "tests/support/farm_fixture.h"

namespace {

using engine::Vector3;

class AnimalMovingTest : public testing_support::FarmTest {
 protected:
  static const std::vector<std::string>& Triggers(game::AnimalMoving* m) {
    return m->gameObject()->GetComponent<engine::Animator>()->triggerHistory();
  }
  static long Count(const std::vector<std::string>& v, const std::string& s) {
    return std::count(v.begin(), v.end(), s);
  }
  // Shrinks the farm to one spot so every wander point is where the animal already stands.
  void PinFarmTo(const Vector3& p) {
    auto* a = scene().CreateObject("A");
    auto* b = scene().CreateObject("B");
    a->transform().SetPosition(p);
    b->transform().SetPosition(p);
    restrictions()->SetCorners(&a->transform(), &b->transform());
  }
};

TEST_F(AnimalMovingTest, WanderingWalksToARandomPointThenPausesAndPicksAnother) {
  game::AnimalMoving* m = AddWalker({0, 0, 0}, 3.0f);
  Frames(1);
  m->RandomlyMove();
  EXPECT_EQ(Triggers(m).back(), "Walk");
  const Vector3 start = m->transform().position();
  Frames(60);
  EXPECT_GT(engine::math::Distance(start, m->transform().position()), 0.1f);
  // Seconds of wandering make several walk/pause cycles: each arrival shows idle, each new point walk.
  Frames(600);
  EXPECT_GE(Count(Triggers(m), "Idle"), 2);
  EXPECT_GE(Count(Triggers(m), "Walk"), 3);
  const Vector3 p = m->transform().position();
  EXPECT_LE(std::abs(p.x), 5.0f + game::AnimalMoving::kArriveDistance);
  EXPECT_LE(std::abs(p.z), 3.0f + game::AnimalMoving::kArriveDistance);
}

TEST_F(AnimalMovingTest, PointWithinArrivalDistanceTakesNoStepAndRetargetsAfterThePause) {
  game::AnimalMoving* m = AddWalker({1, 0, 1});
  PinFarmTo({1.3f, 0, 1.2f});
  Frames(1);
  m->RandomlyMove();
  EXPECT_EQ(Triggers(m), (std::vector<std::string>{"Walk", "Idle"}));
  EXPECT_EQ(m->transform().position(), Vector3(1, 0, 1));
  Frames(29);  // 0.48 s: the shortest pause is 0.5 s
  EXPECT_EQ(Count(Triggers(m), "Walk"), 1);
  Frames(33);  // past 1 s: the longest pause is over
  EXPECT_EQ(Count(Triggers(m), "Walk"), 2);
  EXPECT_EQ(m->transform().position(), Vector3(1, 0, 1));
}

TEST_F(AnimalMovingTest, StopMovingDuringThePauseChoosesNoNewPoint) {
  game::AnimalMoving* m = AddWalker({1, 0, 1});
  PinFarmTo({1, 0, 1});
  Frames(1);
  m->RandomlyMove();
  Frames(10);
  m->StopMoving();
  Frames(120);
  EXPECT_EQ(Triggers(m), (std::vector<std::string>{"Walk", "Idle", "Idle"}));
  EXPECT_FALSE(m->IsMoving());
}

TEST_F(AnimalMovingTest, FollowingChasesAMovingTargetAndCallsBackOnce) {
  game::AnimalMoving* chaser = AddWalker({-4, 0, 0}, 2.0f);
  engine::GameObject* target = scene().CreateObject("Target");
  target->transform().SetPosition({0, 0, 0});
  Frames(1);
  int calls = 0;
  chaser->FollowToTarget(&target->transform(), [&] { ++calls; }, 0.4f);
  EXPECT_EQ(Triggers(chaser).back(), "Walk");
  // The target drifts away along z at 0.5 units/s; the chaser must aim at where it is now.
  for (int i = 0; i < 600 && calls == 0; ++i) {
    target->transform().Translate({0, 0, 0.5f / 60.0f});
    Frames(1);
  }
  ASSERT_EQ(calls, 1);
  EXPECT_LE(engine::math::Distance(chaser->transform().position(), target->transform().position()), 0.45f);
  EXPECT_GT(target->transform().position().z, 0.5f);
  Frames(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Triggers(chaser).back(), "Walk");  // the follow sets no trigger when it arrives
}

TEST_F(AnimalMovingTest, FollowWhoseTargetIsRemovedEndsThroughTheLostAction) {
  game::AnimalMoving* chaser = AddWalker({-4, 0, 0});
  engine::GameObject* target = scene().CreateObject("Target");
  Frames(1);
  int arrived = 0, lost = 0;
  chaser->FollowToTarget(&target->transform(), [&] { ++arrived; }, 0.4f, [&] { ++lost; });
  Frames(5);
  scene().Destroy(target);
  Frames(5);
  EXPECT_EQ(arrived, 0);
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(chaser->IsMoving());
}

TEST_F(AnimalMovingTest, StopMovingEndsAFollowWithoutItsCallback) {
  game::AnimalMoving* chaser = AddWalker({-4, 0, 0});
  engine::GameObject* target = scene().CreateObject("Target");
  Frames(1);
  int arrived = 0;
  chaser->FollowToTarget(&target->transform(), [&] { ++arrived; }, 0.4f);
  Frames(3);
  const Vector3 stopped = chaser->transform().position();
  chaser->StopMoving();
  Frames(300);
  EXPECT_EQ(arrived, 0);
  EXPECT_EQ(chaser->transform().position(), stopped);
  EXPECT_EQ(Triggers(chaser).back(), "Idle");
}

TEST_F(AnimalMovingTest, FallenAnimalIsPutBackAboveTheSameSpotAtRest) {
  game::AnimalMoving* m = AddWalker({2, 0, -1});
  Frames(1);
  auto* body = m->gameObject()->GetComponent<engine::Rigidbody>();
  m->transform().SetPosition({2.5f, -5.5f, -1.5f});
  body->velocity = {1, -20, 3};
  Frames(1);
  const Vector3 p = m->transform().position();
  EXPECT_FLOAT_EQ(p.x, 2.5f);
  EXPECT_FLOAT_EQ(p.z, -1.5f);
  EXPECT_GT(p.y, 1.5f);  // back at 2, give or take one physics step of fall
  EXPECT_GT(body->velocity.y, -1.0f);
}

TEST_F(AnimalMovingTest, AnimalsWhoseBoxesOverlapStepAsideAwayFromEachOther) {
  // Two animals almost on top of each other, both heading for the far right edge.
  game::AnimalMoving* left = AddWalker({-0.3f, 0.4f, 0}, 0.5f);
  game::AnimalMoving* right = AddWalker({0.3f, 0.4f, 0}, 0.5f);
  PinFarmTo({4.5f, 0, 0});
  Frames(1);
  left->RandomlyMove();
  right->RandomlyMove();
  // Side steps are clamped to the whole farm again.
  restrictions()->SetCorners(&scene().FindObject("FirstCorner")->transform(),
                             &scene().FindObject("SecondCorner")->transform());
  // First walking frame: countdown 0 is not below 0, no check yet; second frame checks.
  Frames(2);
  EXPECT_GT(left->checkTimer(), 0.0f) << "the second walking frame runs the first check";
  // The left animal now walks back to x = -2 or -3; the right one keeps going right.
  Frames(120);
  EXPECT_LT(left->transform().position().x, -0.5f);
  EXPECT_GT(right->transform().position().x, 0.5f);
}

}  // namespace
