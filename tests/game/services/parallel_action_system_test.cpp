/*
 * Checks how timed actions are started, counted down, cancelled and ended, in a real scene whose
 * frames are stepped by hand. Tests call Delay with an owner, a duration and callbacks that write
 * into a Trace, then Step runs frames and the Trace is compared with the expected frame numbers
 * and remaining times. The expected numbers rest on one timetable: Delay takes the first countdown
 * step itself, so an action of 0.25 at a frame time of 0.25 is at zero when the call returns and
 * ends in frame 1. SetFrameTime therefore comes before Delay wherever the timing matters.
 */
#include "game/services/parallel_action_system.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/time/time.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/scene_fixture.h"

namespace {

// Needs no data: the service tells actions apart by the owner's identity, with one running action
// per owner.
class Owner : public engine::Component {};

// Everything a test wants to know about one action: progress values and when the end ran.
struct Trace {
  std::vector<float> progress;
  std::vector<int> endedAt;
};

class ParallelActionTest : public testing_support::SceneTest {
 protected:
  ParallelActionTest() {
    service = scene().CreateObject("Services")->AddComponent<game::ParallelActionSystem>();
    owner = scene().CreateObject("Owner")->AddComponent<Owner>();
    other = scene().CreateObject("Other")->AddComponent<Owner>();
  }
  // Sets the global delta as well as the value handed to Frame, because Delay takes its first
  // countdown step before a frame has run.
  void SetFrameTime(float dt) {
    frameTime = dt;
    engine::MutableTime().delta = dt;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Counted before the frame runs, so a callback fired in the first Step records 1, and one
      // fired inside a Delay call before that records 0.
      ++frame;
      scene().Frame(frameTime);
    }
  }
  game::ParallelActionSystem::ProgressCallback Progress(Trace& t) {
    return [&t](float left) { t.progress.push_back(left); };
  }
  game::ParallelActionSystem::Action End(Trace& t) {
    // The frame number is read when the callback runs, not when it is made. The Trace is held by
    // reference, so it must outlive the action.
    return [this, &t] { t.endedAt.push_back(frame); };
  }
  game::ParallelActionSystem& pas() { return *service; }

  game::ParallelActionSystem* service = nullptr;
  Owner* owner = nullptr;
  Owner* other = nullptr;
  float frameTime = 1.0f / 60.0f;
  int frame = 0;
};

struct Timing {
  std::string name;
  float dt;
  float time;
  std::vector<float> progress;  // all values handed to the processing callback
  int endedAt;                  // frame of the end callback; 0: inside the Delay call
};
// googletest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of raw bytes.
void PrintTo(const Timing& c, std::ostream* os) { *os << c.name; }


class ParallelActionTiming : public ParallelActionTest, public ::testing::WithParamInterface<Timing> {};

TEST_P(ParallelActionTiming, CountsDownFromTheCallAndEndsOneFrameLater) {
  const Timing& c = GetParam();
  SetFrameTime(c.dt);
  Trace t;
  pas().Delay(owner, c.time, Progress(t), End(t));
  Step(10);
  ASSERT_EQ(t.progress.size(), c.progress.size());
  for (std::size_t i = 0; i < c.progress.size(); ++i) EXPECT_NEAR(t.progress[i], c.progress[i], 1e-6f) << i;
  // Comparing the whole vector also fails if the end callback runs twice.
  EXPECT_EQ(t.endedAt, std::vector<int>{c.endedAt});
  EXPECT_TRUE(pas().tasks().empty());
}

// With 0.3 at 0.25 per frame, the call leaves 0.05, frame 1 leaves -0.2 without clamping, and
// frame 2 finds the time used up and ends the action. Zero and negative times end without a
// progress value. The last argument turns the case name into the test name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ParallelAction, ParallelActionTiming,
                         ::testing::Values(Timing{"HalfSecondAtQuarterFrames", 0.25f, 0.5f, {0.25f, 0.0f}, 2},
                                           Timing{"OvershootEndsTheFrameAfter", 0.25f, 0.3f, {0.05f, -0.2f}, 2},
                                           Timing{"ZeroEndsInsideTheCall", 0.25f, 0.0f, {}, 0},
                                           Timing{"NegativeEndsInsideTheCall", 0.25f, -1.0f, {}, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ParallelActionTest, NewDelayForTheSameOwnerReplacesSilently) {
  SetFrameTime(0.25f);
  Trace first, second, theirs;
  pas().Delay(owner, 0.5f, nullptr, End(first));
  pas().Delay(other, 0.5f, nullptr, End(theirs));
  Step();
  // Started after frame 1, the replacement has 0.25 left after the call, 0 after frame 2, and ends
  // in frame 3.
  pas().Delay(owner, 0.5f, nullptr, End(second));
  // One task for each owner; a replaced action left in the list would make three.
  EXPECT_EQ(pas().tasks().size(), 2u);
  Step(5);
  EXPECT_TRUE(first.endedAt.empty());
  EXPECT_EQ(second.endedAt, std::vector<int>{3});
  EXPECT_EQ(theirs.endedAt, std::vector<int>{2});  // owners run side by side
}

TEST_F(ParallelActionTest, KillsCancelTheOwnersActionOnly) {
  SetFrameTime(0.25f);
  Trace mine, theirs;
  pas().KillTaskFor(owner);  // nothing to kill: nothing happens
  pas().KillTaskForWithCallback(owner);
  pas().Delay(owner, 1.0f, nullptr, End(mine));
  pas().Delay(other, 1.0f, nullptr, End(theirs));
  pas().KillTaskFor(owner);
  Step(10);
  EXPECT_TRUE(mine.endedAt.empty());
  EXPECT_EQ(theirs.endedAt.size(), 1u);
}

TEST_F(ParallelActionTest, KillWithCallbackEndsNowAndNeverAgain) {
  SetFrameTime(0.25f);
  Trace t;
  pas().Delay(owner, 1.0f, Progress(t), End(t));
  Step();
  // Half of the time is still left here (0.25 went in the call, 0.25 in frame 1), so the end
  // recorded below comes from the kill and not from the countdown.
  pas().KillTaskForWithCallback(owner);
  EXPECT_EQ(t.endedAt, std::vector<int>{1});
  Step(10);
  EXPECT_EQ(t.endedAt, std::vector<int>{1});
  EXPECT_EQ(t.progress.size(), 2u);  // inside the call and in frame 1, then nothing
  EXPECT_TRUE(pas().tasks().empty());
}

TEST_F(ParallelActionTest, EndCallbackMayStartTheOwnersNextAction) {
  SetFrameTime(0.25f);
  Trace next;
  // The second action starts while the service is still ending the first, so removing the finished
  // task must not take the owner's new one with it.
  pas().Delay(owner, 0.25f, nullptr, [&] { pas().Delay(owner, 0.25f, nullptr, End(next)); });
  Step();  // frame 1: the first ends and starts the second
  ASSERT_EQ(pas().tasks().size(), 1u);
  EXPECT_EQ(pas().tasks()[0]->Parent.get(), owner);
  Step(5);
  EXPECT_EQ(next.endedAt, std::vector<int>{2});
  EXPECT_TRUE(pas().tasks().empty());
}

// An action that ends inside its Delay call must not stay listed: a stale task would later be found
// by KillTaskForWithCallback and call an end callback that already ran.
TEST_F(ParallelActionTest, ActionEndedInsideTheCallLeavesNoTask) {
  Trace t;
  pas().Delay(owner, 0.0f, nullptr, End(t));
  EXPECT_TRUE(pas().tasks().empty());
  pas().KillTaskForWithCallback(owner);
  EXPECT_EQ(t.endedAt.size(), 1u);
}

TEST_F(ParallelActionTest, InstantEndThatRestartsLeavesExactlyOneTask) {
  SetFrameTime(0.25f);
  Trace next;
  // The inner Delay runs before the outer one returns. If the outer call then listed its own task
  // there would be two, and if it cleared the owner's task there would be none.
  pas().Delay(owner, 0.0f, nullptr, [&] { pas().Delay(owner, 0.5f, nullptr, End(next)); });
  ASSERT_EQ(pas().tasks().size(), 1u);
  Step(5);
  EXPECT_EQ(next.endedAt, std::vector<int>{2});
  EXPECT_TRUE(pas().tasks().empty());
}

TEST_F(ParallelActionTest, ProgressCallbackThatReplacesItsOwnActionStopsIt) {
  SetFrameTime(0.25f);
  Trace first, second;
  bool replaced = false;
  pas().Delay(owner, 1.0f,
              [&](float) {
                // The first progress value arrives inside the outer Delay call, so the replacement
                // happens before that call returns. The flag limits it to one replacement, even if
                // the callback were called again.
                if (replaced) return;
                replaced = true;
                pas().Delay(owner, 0.25f, nullptr, End(second));
              },
              End(first));
  Step(10);
  EXPECT_TRUE(first.endedAt.empty());
  EXPECT_EQ(second.endedAt, std::vector<int>{1});
}

TEST_F(ParallelActionTest, ActionOutlivesItsOwnerUnlessTheOwnerKillsIt) {
  SetFrameTime(0.25f);
  Trace kept, killed;
  pas().Delay(owner, 0.5f, nullptr, End(kept));
  pas().Delay(other, 0.5f, nullptr, End(killed));
  scene().Destroy(owner->gameObject());
  // An animal leaving the farm ends its pause while its component is still there to be found.
  scene().Destroy(other->gameObject());
  pas().KillTaskFor(other);
  Step(5);
  // Destroying the owner without a kill changes nothing in the timetable: 0.25 left after the
  // call, 0 after frame 1, end in frame 2.
  EXPECT_EQ(kept.endedAt, std::vector<int>{2});
  EXPECT_TRUE(killed.endedAt.empty());
}

TEST_F(ParallelActionTest, DisablingTheServiceStopsEveryActionWithoutCallbacks) {
  SetFrameTime(0.25f);
  Trace t;
  pas().Delay(owner, 0.5f, nullptr, End(t));
  service->SetEnabled(false);
  EXPECT_TRUE(pas().tasks().empty());
  pas().Delay(owner, 0.5f, nullptr, End(t));  // refused while inactive
  EXPECT_TRUE(pas().tasks().empty());
  // Runs past frame 2, where the first action would have ended had it survived the disabling.
  Step(5);
  EXPECT_TRUE(t.endedAt.empty());
}

TEST_F(ParallelActionTest, NewerServiceReplacesTheOlder) {
  EXPECT_EQ(game::ParallelActionSystem::instance, service);
  auto* newer = scene().CreateObject("Services2")->AddComponent<game::ParallelActionSystem>();
  EXPECT_EQ(game::ParallelActionSystem::instance, newer);
  EXPECT_TRUE(service->IsDestroyed());
  scene().Destroy(newer);
  Step();
  EXPECT_EQ(game::ParallelActionSystem::instance, nullptr);
}

TEST_F(ParallelActionTest, RunningActionsAllocateNothingPerFrame) {
  SetFrameTime(1.0f / 60.0f);
  std::vector<Owner*> owners;
  for (int i = 0; i < 100; ++i) owners.push_back(scene().CreateObject("O" + std::to_string(i))->AddComponent<Owner>());
  float sink = 0.0f;
  // 100 seconds outlast the 63 frames stepped here, about one second, so no action ends during the
  // measurement and the list stays at 100.
  for (Owner* o : owners) pas().Delay(o, 100.0f, [&sink](float left) { sink += left; }, [] {});
  // Lets one-time allocations of the first frames happen before the count is taken.
  Step(3);
  const std::size_t before = testing_support::AllocationCount();
  // A counter stuck at zero would let the difference below pass without measuring anything.
  ASSERT_GT(before, 0u) << "the counting operator new is not linked in";
  Step(60);
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
  EXPECT_EQ(pas().tasks().size(), 100u);
}

}  // namespace
