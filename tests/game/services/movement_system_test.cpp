/*
 * Pins down frame by frame how MovementSystem moves, turns, scales and delays, and when it calls
 * back. A start call takes the first step itself, using the frame time set beforehand, and each
 * Step of the fixture then runs one scene frame. Callbacks note the fixture's frame counter, so 0
 * means the motion ended inside its start call. Two tables hold cases as functions that start a
 * motion on the fixture's mover; single tests cover replacement, kills, chained motions, a lost
 * target, the service's own life and allocations.
 */
#include "game/services/movement_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "tests/game/services/movement_fixture.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::Vector3;
using services_test::MovementTest;
using Action = game::MovementSystem::Action;

// Measured in world space, so it suits goals given as world points.
float Remaining(const engine::Transform& t, const Vector3& goal) { return engine::math::Distance(t.position(), goal); }

// Rotations equal up to the store's normalisation.
bool SameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
  // A quaternion and its negative describe the same rotation, hence the absolute value. The
  // tolerance on the dot product allows a difference of about 0.16 degrees.
  return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

// ---- Worked examples: when the callback runs and what the object looks like then ----------------

struct WorkedExample {
  // Becomes the suffix of the generated test's name, so it must be unique and made of letters and
  // digits.
  std::string name;
  float dt;
  // Starts the motion on the fixture's mover with the given callback.
  std::function<void(MovementTest&, Action)> start;
  int callbackFrame;  // 0: inside the start call
  // Checked inside the callback: the placement has happened before it runs.
  std::function<void(const engine::Transform&)> atCallback;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const WorkedExample& c, std::ostream* os) { *os << c.name; }


const Vector3 kFar{3.5f, 0, 0};

// The lambdas read Towards and Lerp when a case runs, not when this table is built, so the fixture
// has already created a service by then.
std::vector<WorkedExample> WorkedExamples() {
  using T = engine::Transform;
  return {
      {"TowardsPlacesOnThePointInTheThirdFrame", 0.1f,
       [](MovementTest& f, Action cb) { f.ms().MoveToWorld(*f.mover, kFar, game::MovementSystem::Towards, 10, cb); },
       3, [](const T& t) { EXPECT_EQ(t.position(), kFar); }},
      {"GoalWithinReachIsPlacedInsideTheCall", 0.1f,
       [](MovementTest& f, Action cb) {
         // 0.9 is less than one step of 1, so the object is placed and the callback runs before
         // MoveToWorld returns.
         f.ms().MoveToWorld(*f.mover, Vector3(0.9f, 0, 0), game::MovementSystem::Towards, 10, cb);
       },
       0, [](const T& t) { EXPECT_EQ(t.position(), Vector3(0.9f, 0, 0)); }},
      {"LerpWithFullStepLandsFirstAndCallsBackNextFrame", 0.1f,
       [](MovementTest& f, Action cb) { f.ms().MoveToWorld(*f.mover, Vector3(0, 0, 5), game::MovementSystem::Lerp, 12, cb); },
       1, [](const T& t) { EXPECT_EQ(t.position(), Vector3(0, 0, 5)); }},
      // A buyer's animal: done once within 0.4 + 6 x 0.1 of the point: 5 -> 2 -> 0.8.
      {"LerpWithTresholdEndsWithinTresholdPlusStep", 0.1f,
       [](MovementTest& f, Action cb) {
         // The fraction per step is 6 x 0.1 = 0.6. The start call leaves 2 of 5 and frame 1 leaves
         // 0.8, which is below 0.4 + 0.6 = 1, so frame 2 ends the motion and places the object.
         f.ms().MoveToWorld(*f.mover, Vector3(0, -5, 0), game::MovementSystem::Lerp, 6, cb, 0.4f);
       },
       2, [](const T& t) { EXPECT_EQ(t.position(), Vector3(0, -5, 0)); }},
      {"WithoutApplyPositionStopsShortOfThePoint", 0.1f,
       [](MovementTest& f, Action cb) {
         // The last argument turns off the final placement, so the object stays at the 0.8 where
         // the second step left it.
         f.ms().MoveToWorld(*f.mover, Vector3(0, -5, 0), game::MovementSystem::Lerp, 6, cb, 0.4f, false);
       },
       2, [](const T& t) { EXPECT_NEAR(Remaining(t, Vector3(0, -5, 0)), 0.8f, 1e-5f); }},
      {"LocalPointIsReachedInTheParentsSpace", 0.1f,
       [](MovementTest& f, Action cb) {
         // Parenting comes before the parent moves, so the mover keeps local position zero while
         // its world position becomes (100, 0, 0). A goal taken as a world point would give a
         // different end.
         f.mover->SetParent(&f.scene().CreateObject("Parent")->transform());
         f.mover->parent()->SetPosition(Vector3(100, 0, 0));
         f.ms().MoveToLocal(*f.mover, Vector3(2.5f, 0, 0), game::MovementSystem::Towards, 10, cb);
       },
       2, [](const T& t) { EXPECT_EQ(t.localPosition(), Vector3(2.5f, 0, 0)); }},
      // The tracker starts 360 x sqrt(3) = 623.5 away and halves each step until within 0.5.
      {"TurnOfZeroTakesElevenSteps", 0.1f,
       [](MovementTest& f, Action cb) { f.ms().RotateToLocal(*f.mover, Vector3(0), 5, cb); }, 11,
       [](const T& t) { EXPECT_EQ(t.localRotation(), engine::Quaternion(1, 0, 0, 0)); }},
      {"TurnEndsExactlyOnTheGoal", 0.1f,
       [](MovementTest& f, Action cb) { f.ms().RotateToLocal(*f.mover, Vector3(0, 90, 0), 5, cb); }, 11,
       [](const T& t) { EXPECT_TRUE(SameRotation(t.localRotation(), engine::math::Euler(0, 90, 0))); }},
      {"ScaleFromHalfTakesOneStepThenPlaces", 0.1f,
       [](MovementTest& f, Action cb) {
         f.mover->SetLocalScale(Vector3(0.5f));
         f.ms().ScaleTo(*f.mover, Vector3(1), 5, cb);
         // The start call has already covered 5 x 0.1 = half of the gap: 0.5 + 0.5 x 0.5 = 0.75.
         EXPECT_EQ(f.mover->localScale(), Vector3(0.75f));
       },
       1, [](const T& t) { EXPECT_EQ(t.localScale(), Vector3(1)); }},
      {"DelayOfZeroCallsBackNextFrame", 0.1f, [](MovementTest& f, Action cb) { f.ms().Delay(0, cb); }, 1, nullptr},
      {"DelayCallsBackInTheFirstFrameAtOrAfterItsTime", 0.1f,
       [](MovementTest& f, Action cb) { f.ms().Delay(0.25f, cb); }, 3, nullptr},
  };
}

// The parameter comes in through WithParamInterface because MovementTest already brings the test
// base class; TestWithParam would add a second one.
class MovementWorkedExamples : public MovementTest, public ::testing::WithParamInterface<WorkedExample> {};

TEST_P(MovementWorkedExamples, CallBackOnceInTheExpectedFrameAfterPlacement) {
  const WorkedExample& ex = GetParam();
  // Must come before the start, since the first step inside the start call uses this frame time.
  SetFrameTime(ex.dt);
  // -1 tells a callback that did not run apart from one that ran in frame 0, inside the start
  // call.
  int at = -1, calls = 0;
  ex.start(*this, [&] {
    at = frame;
    ++calls;
    // Checking here, not after the loop, catches a placement made only after the callback. The
    // delay cases move nothing and pass no check.
    if (ex.atCallback) ex.atCallback(*mover);
  });
  // The slowest cases end in frame 11, so the frames beyond that would expose a second callback.
  Step(20);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(at, ex.callbackFrame);
  EXPECT_TRUE(ms().changePositionTasks.empty());
  EXPECT_TRUE(ms().changeRotationTasks.empty());
  EXPECT_TRUE(ms().changeScaleTasks.empty());
}

INSTANTIATE_TEST_SUITE_P(Movement, MovementWorkedExamples, ::testing::ValuesIn(WorkedExamples()),
                         [](const auto& info) { return info.param.name; });

TEST_F(MovementTest, TowardsCoversOneStepPerFrameWithTheFirstInsideTheCall) {
  SetFrameTime(0.1f);
  std::vector<float> left;
  ms().MoveToWorld(*mover, kFar, game::MovementSystem::Towards, 10, [] {});
  // Read before any Step, so the first value shows the step made inside the start call.
  left.push_back(Remaining(*mover, kFar));
  for (int i = 0; i < 2; ++i) {
    Step();
    left.push_back(Remaining(*mover, kFar));
  }
  EXPECT_NEAR(left[0], 2.5f, 1e-5f);
  EXPECT_NEAR(left[1], 1.5f, 1e-5f);
  EXPECT_NEAR(left[2], 0.5f, 1e-5f);
}

TEST_F(MovementTest, ChaseFollowsAMovingTarget) {
  SetFrameTime(0.1f);
  engine::Transform& target = scene().CreateObject("Target")->transform();
  target.SetPosition(Vector3(5, 0, 0));
  int at = -1, calls = 0;
  ms().MoveToWorld(*mover, target, game::MovementSystem::Towards, 10, Record(&at, &calls));
  Step();
  // The mover is at (2, 0, 0) after the start call and one frame, so the rest of the chase runs
  // along z alone. Heading for the original point would end at (5, 0, 0).
  target.SetPosition(Vector3(2, 0, 3));  // the chase turns toward where the target is now
  Step(10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mover->position(), target.position());
}

// ---- Replacement, side-by-side kinds, kills ----------------------------------------------------

TEST_F(MovementTest, NewPositionMotionReplacesSilentlyWhileOtherKindsGoOn) {
  SetFrameTime(0.1f);
  int worldAt = -1, worldCalls = 0, localAt = -1, localCalls = 0, turnAt = -1, turnCalls = 0, scaleAt = -1,
      scaleCalls = 0;
  // 50 units at 0.1 per frame cannot be finished in this test, so a call counted here could come
  // only from the replacement.
  ms().MoveToWorld(*mover, Vector3(50, 0, 0), game::MovementSystem::Towards, 1, Record(&worldAt, &worldCalls));
  ms().RotateToLocal(*mover, Vector3(0, 90, 0), 5, Record(&turnAt, &turnCalls));
  mover->SetLocalScale(Vector3(0.5f));
  ms().ScaleTo(*mover, Vector3(1), 5, Record(&scaleAt, &scaleCalls));
  Step();
  // Taken after the frame, so the new goal lies 2 units from where the first motion left the
  // object.
  const Vector3 leftAt = mover->localPosition();
  ms().MoveToLocal(*mover, leftAt + Vector3(0, 0, 2), game::MovementSystem::Towards, 10,
                   Record(&localAt, &localCalls));
  // World and local motions share one list with a single entry per object, which is why the local
  // one replaces the world one.
  EXPECT_EQ(ms().changePositionTasks.size(), 1u);
  Step(20);
  EXPECT_EQ(worldCalls, 0);
  EXPECT_EQ(localCalls, 1);
  // An unchanged x also shows that the replaced motion no longer pushes the object.
  EXPECT_EQ(mover->localPosition(), leftAt + Vector3(0, 0, 2));
  EXPECT_EQ(turnCalls, 1);
  EXPECT_EQ(scaleCalls, 1);
}

TEST_F(MovementTest, KilledMotionStaysWhereItWasAndNeverCallsBack) {
  SetFrameTime(0.1f);
  int calls = 0, at = -1;
  ms().MoveToWorld(*mover, Vector3(10, 0, 0), game::MovementSystem::Towards, 10, Record(&at, &calls));
  ms().ScaleTo(*mover, Vector3(3), 1, Record(&at, &calls));
  ms().KillPositionTask(*mover);
  // This kill takes the task found by lookup, while the one above it takes the transform.
  ms().KillScaleTask(ms().GetScaleTaskByTransform(*mover));
  // The start calls have already made a first step, so the state to hold is read after the kills
  // and not assumed to be the origin.
  const Vector3 where = mover->position();
  const Vector3 size = mover->localScale();
  Step(30);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(mover->position(), where);
  EXPECT_EQ(mover->localScale(), size);
  EXPECT_TRUE(ms().changePositionTasks.empty());
  EXPECT_TRUE(ms().changeScaleTasks.empty());
}

TEST_F(MovementTest, KillsOfAbsentTasksDoNothing) {
  engine::Transform& other = scene().CreateObject("Other")->transform();
  int calls = 0, at = -1;
  // A running turn on another object shows that kills match by transform: the list must still hold
  // it at the end.
  ms().RotateToLocal(other, Vector3(0, 90, 0), 1, Record(&at, &calls));
  ms().KillPositionTask(*mover);
  ms().KillRotationTask(*mover);
  ms().KillRotationTaskWithCallback(*mover);
  ms().KillScaleTask(*mover);
  // Kills given a null pointer must be as harmless as those for an object without a task.
  ms().KillPositionTask(nullptr);
  ms().KillRotationTaskWithCallback(nullptr);
  EXPECT_EQ(ms().GetPositionTaskByTransform(*mover), nullptr);
  EXPECT_EQ(ms().changeRotationTasks.size(), 1u);
  EXPECT_EQ(calls, 0);
}

TEST_F(MovementTest, KillRotationWithCallbackCallsOnceAndPlainKillNever) {
  SetFrameTime(0.1f);
  engine::Transform& other = scene().CreateObject("Other")->transform();
  int at = -1, calls = 0, otherAt = -1, otherCalls = 0;
  ms().RotateToLocal(*mover, Vector3(0, 90, 0), 5, Record(&at, &calls));
  ms().RotateToLocal(other, Vector3(0, 90, 0), 5, Record(&otherAt, &otherCalls));
  Step();
  ms().KillRotationTaskWithCallback(*mover);
  ms().KillRotationTask(other);
  // Checked before the next Step, so the callback must run inside the kill call itself, still in
  // frame 1.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(at, 1);
  Step(20);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(otherCalls, 0);
  EXPECT_FALSE(SameRotation(mover->localRotation(), engine::math::Euler(0, 90, 0)));  // cut short, not placed
  EXPECT_TRUE(ms().changeRotationTasks.empty());
}

TEST_F(MovementTest, RotateAndDelayAcceptAnAbsentCallback) {
  SetFrameTime(0.1f);
  ms().RotateToLocal(*mover, Vector3(0, 45, 0), 5);
  ms().Delay(0.1f, nullptr);
  // The turn was started without a callback, so this kill has nothing to call and must simply
  // remove the task.
  ms().KillRotationTaskWithCallback(*mover);
  // Started again because the first turn was cut short; this one runs to its goal, and the delay
  // with a null callback expires in the same frames.
  ms().RotateToLocal(*mover, Vector3(0, 45, 0), 5);
  Step(20);
  EXPECT_TRUE(SameRotation(mover->localRotation(), engine::math::Euler(0, 45, 0)));
}

// ---- Callbacks that start the next motion of the same object -----------------------------------

TEST_F(MovementTest, FinishingCallbackMayStartTheNextMotionOfTheSameObject) {
  SetFrameTime(0.1f);
  int secondAt = -1, secondCalls = 0;
  // The first motion has 0.5 left after its start call and arrives in frame 1. The second starts
  // there with 2.5 to go, has 1.5 left at once and 0.5 after frame 2, and arrives in frame 3.
  ms().MoveToWorld(*mover, Vector3(1.5f, 0, 0), game::MovementSystem::Towards, 10, [&] {
    ms().MoveToWorld(*mover, Vector3(1.5f, 2.5f, 0), game::MovementSystem::Towards, 10,
                     Record(&secondAt, &secondCalls));
  });
  Step();  // first arrives and hands over
  // Ending the first motion must remove its own task and not the one its callback has just listed
  // for the same object.
  ASSERT_EQ(ms().changePositionTasks.size(), 1u);
  EXPECT_EQ(ms().GetPositionTaskByTransform(*mover)->MovingTransform.get(), mover);
  Step(5);
  EXPECT_EQ(secondCalls, 1);
  EXPECT_EQ(secondAt, 3);
  EXPECT_EQ(mover->position(), Vector3(1.5f, 2.5f, 0));
  EXPECT_TRUE(ms().changePositionTasks.empty());
}

// Motions that end inside their start call must not leave their task listed: a stale task would be
// found by the next lookup and block nothing but confuse every kill by object.
TEST_F(MovementTest, MotionCompletedInsideTheCallLeavesNoTask) {
  SetFrameTime(0.1f);
  int calls = 0, at = -1;
  ms().MoveToWorld(*mover, Vector3(0.5f, 0, 0), game::MovementSystem::Towards, 10, Record(&at, &calls));
  // A speed of 10 over 0.1 seconds makes a full step of 1, more than the 0.2 to grow on each axis.
  ms().ScaleTo(*mover, Vector3(1.2f), 10, Record(&at, &calls));
  // The tracker starts 623.5 away even for a turn of zero, and 10000 x 0.1 = 1000 reaches past
  // that.
  ms().RotateToLocal(*mover, Vector3(0), 10000, Record(&at, &calls));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ms().GetPositionTaskByTransform(*mover), nullptr);
  EXPECT_EQ(ms().GetScaleTaskByTransform(*mover), nullptr);
  EXPECT_EQ(ms().GetRotationTaskByTransform(*mover), nullptr);
}

TEST_F(MovementTest, ChainOfInstantMotionsLeavesExactlyTheLastTask) {
  SetFrameTime(0.1f);
  int lastAt = -1, lastCalls = 0;
  // Both the first and the second motion are within reach and finish inside their start calls; the
  // third one runs.
  ms().MoveToWorld(*mover, Vector3(0.5f, 0, 0), game::MovementSystem::Towards, 10, [&] {
    // Runs while the first start call is still on the stack; again only 0.5 away, so it finishes
    // at once too.
    ms().MoveToWorld(*mover, Vector3(1, 0, 0), game::MovementSystem::Towards, 10, [&] {
      ms().MoveToWorld(*mover, Vector3(1, 3, 0), game::MovementSystem::Towards, 10, Record(&lastAt, &lastCalls));
    });
  });
  // The two outer start calls return after the third motion has listed its task, and their tidying
  // up must leave that task alone.
  ASSERT_EQ(ms().changePositionTasks.size(), 1u);
  Step(10);
  EXPECT_EQ(lastCalls, 1);
  EXPECT_EQ(mover->position(), Vector3(1, 3, 0));
  EXPECT_TRUE(ms().changePositionTasks.empty());
}

TEST_F(MovementTest, KillWithCallbackMayStartANewTurnThatKeepsRunning) {
  SetFrameTime(0.1f);
  int at = -1, calls = 0;
  ms().RotateToLocal(*mover, Vector3(0, 90, 0), 5,
                     [&] { ms().RotateToLocal(*mover, Vector3(0, 180, 0), 5, Record(&at, &calls)); });
  Step();
  ms().KillRotationTaskWithCallback(*mover);
  // The killed turn must be gone before its callback starts the new one, or the kill would take
  // the new task with it.
  ASSERT_EQ(ms().changeRotationTasks.size(), 1u);
  Step(20);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(SameRotation(mover->localRotation(), engine::math::Euler(0, 180, 0)));
}

// ---- Destroyed objects --------------------------------------------------------------------------

// Records, after the frame's routines, whether anything wrote to the watched transform.
class WriteProbe : public engine::Component {
 public:
  // A Ref gives null once its object is gone, so the probe can outlive what it watches.
  engine::Ref<engine::Transform> watched;
  std::uint32_t versionBefore = 0;
  // Stays set once a write has been seen, since the probe compares again after each frame.
  bool written = false;
  void OnAfterFrame() override {
    if (auto* t = watched.get()) written = written || t->version() != versionBefore;
  }
};

// The start function may look up the object named "Target", which the test creates before calling
// it.
struct DestroyedCase {
  std::string name;
  std::function<void(MovementTest&, Action)> start;
};
void PrintTo(const DestroyedCase& c, std::ostream* os) { *os << c.name; }


class MovementOfDestroyedObject : public MovementTest, public ::testing::WithParamInterface<DestroyedCase> {};

TEST_P(MovementOfDestroyedObject, EndsWithoutTouchingItOrCallingBack) {
  SetFrameTime(0.1f);
  engine::Transform& target = scene().CreateObject("Target")->transform();
  // Far enough away that the chase is still running when the mover is destroyed.
  target.SetPosition(Vector3(0, 0, 40));
  int calls = 0, at = -1;
  GetParam().start(*this, Record(&at, &calls));
  Step();
  auto* probe = scene().CreateObject("Probe")->AddComponent<WriteProbe>();
  probe->watched = mover;
  scene().Destroy(mover->gameObject());  // a baby sold while it grows in, say
  // Read after Destroy, so changes made by the destruction itself do not count as writes by a
  // motion.
  probe->versionBefore = mover->version();
  Step(3);
  // Watching the version catches a write that the destroyed object would otherwise hide.
  EXPECT_FALSE(probe->written);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ms().changePositionTasks.empty());
  EXPECT_TRUE(ms().changeRotationTasks.empty());
  EXPECT_TRUE(ms().changeScaleTasks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Movement, MovementOfDestroyedObject,
    ::testing::Values(
        DestroyedCase{"Chase",
                      [](MovementTest& f, Action cb) {
                        // The case receives only the fixture and a callback, so it finds the
                        // target by its name.
                        f.ms().MoveToWorld(*f.mover, f.scene().FindObject("Target")->transform(),
                                           game::MovementSystem::Towards, 1, cb);
                      }},
        DestroyedCase{"WorldPoint",
                      [](MovementTest& f, Action cb) {
                        f.ms().MoveToWorld(*f.mover, Vector3(40, 0, 0), game::MovementSystem::Lerp, 1, cb);
                      }},
        DestroyedCase{"LocalPoint",
                      [](MovementTest& f, Action cb) {
                        f.ms().MoveToLocal(*f.mover, Vector3(40, 0, 0), game::MovementSystem::Towards, 1, cb);
                      }},
        DestroyedCase{"Turn", [](MovementTest& f, Action cb) { f.ms().RotateToLocal(*f.mover, Vector3(0, 90, 0), 1, cb); }},
        DestroyedCase{"Scale",
                      [](MovementTest& f, Action cb) {
                        // Starts well below the goal: at a tenth of the gap per step, the growth
                        // is unfinished when the object is destroyed.
                        f.mover->SetLocalScale(Vector3(0.4f));
                        f.ms().ScaleTo(*f.mover, Vector3(1), 1, cb);
                      }}),
    [](const auto& info) { return info.param.name; });

TEST_F(MovementTest, DestroyedChaseTargetEndsTheChaseWithACallbackAndNoPlacement) {
  SetFrameTime(0.1f);
  engine::GameObject* target = scene().CreateObject("Target");
  target->transform().SetPosition(Vector3(30, 0, 0));
  int at = -1, calls = 0;
  ms().MoveToWorld(*mover, target->transform(), game::MovementSystem::Towards, 10, Record(&at, &calls));
  Step();
  const Vector3 where = mover->position();
  // Losing the target differs from losing the mover: the chase ends in the next frame, frame 2,
  // and the callback still runs.
  scene().Destroy(target);
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(at, 2);
  // The object stays where its last step took it and is not set on the target's last known point.
  EXPECT_EQ(mover->position(), where);
  EXPECT_TRUE(ms().changePositionTasks.empty());
}

// ---- The service's life ----------------------------------------------------------------------------

TEST_F(MovementTest, NewerServiceReplacesTheOlderAndTheSharedTypesExist) {
  EXPECT_EQ(game::MovementSystem::instance, service);
  ASSERT_NE(game::MovementSystem::Towards, nullptr);
  ASSERT_NE(game::MovementSystem::Lerp, nullptr);
  auto* newer = scene().CreateObject("Services2")->AddComponent<game::MovementSystem>();
  EXPECT_EQ(game::MovementSystem::instance, newer);
  // The older service is marked destroyed as soon as the newer one is added, before any frame
  // runs.
  EXPECT_TRUE(service->IsDestroyed());
  Step();
  // Clearing away the older service during the frame must not reset the pointer that now names the
  // newer one.
  EXPECT_EQ(game::MovementSystem::instance, newer);
  scene().Destroy(newer->gameObject());
  Step();
  EXPECT_EQ(game::MovementSystem::instance, nullptr);
}

TEST_F(MovementTest, DisablingTheServiceStopsEveryMotionWithoutCallbacks) {
  SetFrameTime(0.1f);
  int at = -1, calls = 0;
  ms().MoveToWorld(*mover, Vector3(20, 0, 0), game::MovementSystem::Towards, 1, Record(&at, &calls));
  ms().RotateToLocal(*mover, Vector3(0, 90, 0), 1, Record(&at, &calls));
  // This delay would expire in frame 2 of the five below, so it is the one that would call back if
  // disabling did not stop it. The move has 20 units to go at 0.1 per frame.
  ms().Delay(0.2f, Record(&at, &calls));
  service->SetEnabled(false);
  Step(5);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ms().changePositionTasks.empty());
  EXPECT_TRUE(ms().changeRotationTasks.empty());
  // Started while inactive: refused, and nothing is left listed.
  ms().ScaleTo(*mover, Vector3(2), 1, Record(&at, &calls));
  // A task listed by a refused start would have nothing running to finish or remove it.
  EXPECT_TRUE(ms().changeScaleTasks.empty());
}

// ---- Steady-state cost ------------------------------------------------------------------------------

TEST_F(MovementTest, RunningMotionsAllocateNothingPerFrame) {
  SetFrameTime(1.0f / 60.0f);
  engine::Transform& target = scene().CreateObject("Target")->transform();
  target.SetPosition(Vector3(0, 0, 1000));
  std::vector<engine::Transform*> movers;
  // A hundred objects over five kinds of motion give twenty of each, so no kind escapes the count.
  for (int i = 0; i < 100; ++i) movers.push_back(&scene().CreateObject("M" + std::to_string(i))->transform());
  for (int i = 0; i < 100; ++i) {
    engine::Transform& m = *movers[static_cast<std::size_t>(i)];
    // Far goals and slow speeds: every task is still running at the end.
    switch (i % 5) {
      case 0: ms().MoveToWorld(m, target, game::MovementSystem::Towards, 1, [] {}); break;
      case 1: ms().MoveToWorld(m, Vector3(1000, 0, 0), game::MovementSystem::Lerp, 0.01f, [] {}); break;
      case 2: ms().MoveToLocal(m, Vector3(0, 1000, 0), game::MovementSystem::Towards, 1, [] {}); break;
      case 3: ms().RotateToLocal(m, Vector3(0, 90, 0), 0.01f, [] {}); break;
      default: ms().ScaleTo(m, Vector3(1000), 0.01f, [] {}); break;
    }
  }
  Step(3);  // first frames may grow the scheduler's bookkeeping
  const std::size_t before = testing_support::AllocationCount();
  // A count of zero would mean allocations are not being counted, and the comparison below would
  // then pass without proving anything.
  ASSERT_GT(before, 0u) << "the counting operator new is not linked in";
  Step(60);
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
  // All 100 tasks are still listed, so the measured frames covered running motions and not ones
  // that had already ended.
  EXPECT_EQ(ms().changePositionTasks.size() + ms().changeRotationTasks.size() + ms().changeScaleTasks.size(), 100u);
}

}  // namespace
