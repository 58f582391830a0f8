/*
 * Exercises coroutine routines owned by components, driving the scene's clock by hand one frame at
 * a time. Runner's routines append to its log as they pass each step, so a test can tell from the
 * log which steps ran and in which frame. Starting a routine runs it up to its first wait, and
 * later steps run only as frames are advanced.
 */
#include "engine/routine/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/support/scene_fixture.h"

namespace {

class Runner : public engine::Component {
 public:
  std::vector<std::string> log;
  engine::RoutineHandle handle;

  // The name is taken by value so that the coroutine keeps its own copy across the wait; a
  // reference to the caller's temporary would dangle by then.
  engine::Routine WaitThenMark(float seconds, std::string name) {
    log.push_back(name + ":begin");
    co_await engine::WaitForSeconds{seconds};
    log.push_back(name + ":end@" + std::to_string(engine::Time().frame));
  }
  engine::Routine StopsItself() {
    // The first step runs inside StartRoutine, before the test has stored the returned handle.
    // Waiting a frame ensures the handle is set when StopRoutine reads it.
    co_await engine::NextFrame{};
    log.push_back("step1");
    StopRoutine(handle);
    log.push_back("step1-after-stop");  // the step in which it stopped still finishes
    co_await engine::NextFrame{};
    log.push_back("never");
  }
  engine::Routine Forever() {
    for (;;) {
      log.push_back("tick@" + std::to_string(engine::Time().frame));
      co_await engine::NextFrame{};
    }
  }
  engine::Routine Finishes() {
    log.push_back("done");
    co_return;
  }
};

class Routines : public testing_support::SceneTest {
 protected:
  Runner* MakeRunner() {
    auto* r = scene().CreateObject("runner")->AddComponent<Runner>();
    scene().Frame(0.1f);  // started
    return r;
  }
};

TEST_F(Routines, FirstStepRunsInsideTheStartCall) {
  Runner* r = MakeRunner();
  r->StartRoutine(r->WaitThenMark(0.5f, "w"));
  EXPECT_EQ(r->log, std::vector<std::string>{"w:begin"});
}

TEST_F(Routines, SecondsWaitResumesInTheFirstFrameAtOrAfterItsMoment) {
  Runner* r = MakeRunner();  // time 0.1, frame 1
  r->StartRoutine(r->WaitThenMark(0.3f, "w"));  // due at 0.4
  Frames(2, 0.1f);                              // 0.2, 0.3
  EXPECT_EQ(r->log.size(), 1u);
  Frames(1, 0.1f);                              // 0.4: frame 4
  ASSERT_EQ(r->log.size(), 2u);
  EXPECT_EQ(r->log[1], "w:end@4");
}

TEST_F(Routines, WaitNeverResumesInTheSameFrame) {
  Runner* r = MakeRunner();
  r->StartRoutine(r->WaitThenMark(0.0f, "zero"));
  EXPECT_EQ(r->log.size(), 1u);
  scene().Frame(0.1f);  // frame 2
  ASSERT_EQ(r->log.size(), 2u);
  EXPECT_EQ(r->log[1], "zero:end@2");
}

TEST_F(Routines, StopFromInsideItsOwnStepLetsTheStepFinish) {
  Runner* r = MakeRunner();
  r->handle = r->StartRoutine(r->StopsItself());
  // The first frame reaches the stop; the other two would log "never" if the routine were still
  // scheduled.
  Frames(3);
  std::vector<std::string> expected = {"step1", "step1-after-stop"};
  EXPECT_EQ(r->log, expected);
  EXPECT_EQ(scene().routines().Count(), 0u);
}

TEST_F(Routines, DisablingOrDestroyingTheOwnerStopsItsRoutines) {
  Runner* r = MakeRunner();
  engine::RoutineHandle h = r->StartRoutine(r->Forever());
  scene().Frame(0.1f);
  EXPECT_TRUE(r->IsRunning(h));
  r->SetEnabled(false);
  EXPECT_FALSE(r->IsRunning(h));
  std::size_t before = r->log.size();
  Frames(2);
  EXPECT_EQ(r->log.size(), before);

  r->SetEnabled(true);
  r->StartRoutine(r->Forever());
  // A count of one shows that disabling removed the earlier routine and re-enabling did not revive
  // it.
  EXPECT_EQ(scene().routines().Count(), 1u);
  scene().Destroy(r->gameObject());
  scene().Frame(0.1f);
  EXPECT_EQ(scene().routines().Count(), 0u);
}

TEST_F(Routines, AFinishedRoutinesHandleReadsNotRunningEvenWhenTheSlotIsReused) {
  Runner* r = MakeRunner();
  engine::RoutineHandle done = r->StartRoutine(r->Finishes());
  // The body reaches its end inside the start call, so the handle is already false when returned.
  EXPECT_FALSE(done);
  engine::RoutineHandle a = r->StartRoutine(r->WaitThenMark(0.0f, "a"));
  scene().Frame(0.1f);  // a finishes; its slot frees
  engine::RoutineHandle b = r->StartRoutine(r->Forever());
  // The old handle must not report the state of the routine started after it.
  EXPECT_FALSE(r->IsRunning(a));
  EXPECT_TRUE(r->IsRunning(b));
}

TEST_F(Routines, AnInactiveComponentCannotStartOne) {
  Runner* r = MakeRunner();
  r->gameObject()->SetActive(false);
  EXPECT_FALSE(r->StartRoutine(r->Forever()));
  // Forever logs a tick in its first step, so an empty log proves the body never ran.
  EXPECT_TRUE(r->log.empty());
}

// Due routines resume in the order they were started, whichever component owns them.
TEST_F(Routines, ResumeOrderIsStartOrder) {
  Runner* r = MakeRunner();
  auto* other = scene().CreateObject("other")->AddComponent<Runner>();
  scene().Frame(0.1f);
  std::vector<std::string> order;
  // The lambda's capture lives in the closure, not in the coroutine, so mark must outlive the
  // routines it starts.
  auto mark = [&order](Runner* owner, std::string name) -> engine::Routine {
    co_await engine::NextFrame{};
    order.push_back(name);
    (void)owner;
  };
  // Owners alternate on purpose: resuming owner by owner would give a, c, b, d or b, d, a, c.
  other->StartRoutine(mark(other, "a"));
  r->StartRoutine(mark(r, "b"));
  other->StartRoutine(mark(other, "c"));
  r->StartRoutine(mark(r, "d"));
  scene().Frame(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
