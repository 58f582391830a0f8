/*
 * Plays small scenes frame by frame and checks which component hooks run, in what order, and when
 * objects come and go. Many tests put a Probe on an object, which appends each hook it receives to
 * a log, and compare that log with the expected one. Frame lengths decide whether a fixed step
 * runs: a step takes 0.02 s of accumulated time, so one frame of 0.02 gives a step and a single
 * frame of 0.01 gives none. Destroy only marks its target; the disabled and removed hooks follow
 * when the frame ends.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/support/scene_fixture.h"

namespace {

using Log = std::vector<std::string>;

// Appends "<hook>:<name>" for every hook it receives.
class Probe : public engine::Component {
 public:
  Probe(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnCreated() override { Add("created"); }
  void OnEnabled() override { Add("enabled"); }
  void OnStart() override {
    Add("start");
    // The routine runs at once up to its first co_await, so routine0 lands in the log right after
    // start and before the first frame hook.
    if (routineOnStart) StartRoutine(Tick());
  }
  void OnFrame() override { Add("frame"); }
  void OnAfterFrame() override { Add("after"); }
  void OnStep() override { Add("step"); }
  void OnDisabled() override { Add("disabled"); }
  void OnRemoved() override { Add("removed"); }
  engine::Routine Tick() {
    Add("routine0");
    // The loop has no exit: it adds one entry per resume, with i counting the frames since the
    // start, and stops when its component is removed.
    for (int i = 1;; ++i) {
      co_await engine::NextFrame{};
      Add("routine" + std::to_string(i));
    }
  }
  bool routineOnStart = false;

 private:
  void Add(const std::string& hook) { log_->push_back(hook + ":" + name_); }
  Log* log_;
  std::string name_;
};

// Has no hooks of its own; it serves as something to attach and to look up by type.
class Marker : public engine::Component {};

class SceneFrame : public testing_support::SceneTest {
 protected:
  Log log;
};

TEST_F(SceneFrame, HooksRunInTheDocumentedOrder) {
  engine::GameObject* o = scene().CreateObject("a");
  Probe* p = o->AddComponent<Probe>(&log, "a");
  // Set after AddComponent has already run created and enabled; this is still in time because
  // start waits for the first frame.
  p->routineOnStart = true;
  // 0.02 s frames: exactly one fixed step each.
  scene().Frame(0.02f);
  scene().Frame(0.02f);
  Log expected = {"created:a", "enabled:a",                                              // at AddComponent
                  "start:a",   "routine0:a", "frame:a", "after:a", "step:a",              // frame 1
                  "frame:a",   "routine1:a", "after:a", "step:a"};                         // frame 2
  EXPECT_EQ(log, expected);
  log.clear();
  scene().Destroy(o);
  EXPECT_TRUE(log.empty()) << "destruction is deferred to the end of the frame";
  scene().Frame(0.01f);  // no fixed step this frame: the accumulator is short
  // An object marked for destruction still gets its whole last frame, its routine included, before
  // disabled and removed.
  expected = {"frame:a", "routine2:a", "after:a", "disabled:a", "removed:a"};
  EXPECT_EQ(log, expected);
}

// The scene only calls the per-frame hooks a component type has; a hook declared on a class between
// the component and Component counts as the type's own.
class StepCounter : public engine::Component {
 public:
  void OnStep() override { ++steps; }
  int steps = 0;
};
class InheritedStepCounter : public StepCounter {};
class FrameCounter : public engine::Component {
 public:
  void OnFrame() override { ++frames; }
  void OnAfterFrame() override { ++afters; }
  int frames = 0, afters = 0;
};

TEST_F(SceneFrame, EachHookReachesEveryComponentWhoseTypeHasIt) {
  engine::GameObject* o = scene().CreateObject("o");
  auto* inherited = o->AddComponent<InheritedStepCounter>();
  o->AddComponent<Marker>();
  auto* frames = o->AddComponent<FrameCounter>();
  auto* gone = scene().CreateObject("gone")->AddComponent<FrameCounter>();
  scene().Frame(0.02f);
  EXPECT_EQ(inherited->steps, 1);
  EXPECT_EQ(frames->frames, 1);
  EXPECT_EQ(frames->afters, 1);
  scene().Destroy(gone->gameObject());
  scene().Frame(0.02f);  // the destroyed one still gets this frame's hooks, then leaves every list
  // This frame would call the removed component if a hook list still held it. The survivors reach
  // 3 calls each, one per 0.02 s frame.
  scene().Frame(0.02f);
  EXPECT_EQ(inherited->steps, 3);
  EXPECT_EQ(frames->frames, 3);
  EXPECT_EQ(frames->afters, 3);
}

TEST_F(SceneFrame, BatchedCreationDefersCreatedUntilTheHierarchyIsWired) {
  engine::GameObject* root;
  {
    // The hooks are held back until batch is destroyed at the end of this block; then each object
    // gets created and enabled as a pair, the parent before its child.
    engine::Scene::Batch batch(scene());
    root = scene().CreateObject("root");
    root->AddComponent<Probe>(&log, "root");
    engine::GameObject* child = scene().CreateObject("child", &root->transform());
    child->AddComponent<Probe>(&log, "child");
    EXPECT_TRUE(log.empty());
  }
  Log expected = {"created:root", "enabled:root", "created:child", "enabled:child"};
  EXPECT_EQ(log, expected);
}

class Spawner : public engine::Component {
 public:
  explicit Spawner(Log* log) : log_(log) {}
  void OnFrame() override {
    // Without this flag every frame would make another object, and the second frame's log would
    // hold more than the first one's hooks.
    if (spawned_) return;
    spawned_ = true;
    scene().CreateObject("late")->AddComponent<Probe>(log_, "late");
  }

 private:
  Log* log_;
  bool spawned_ = false;
};

TEST_F(SceneFrame, ObjectsMadeDuringAFrameStartBeforeTheNextFramesSteps) {
  scene().CreateObject("spawner")->AddComponent<Spawner>(&log);
  scene().Frame(0.005f);  // short frames: no fixed step in this test
  Log expected = {"created:late", "enabled:late"};
  EXPECT_EQ(log, expected) << "no frame hook in the frame it was made in";
  log.clear();
  scene().Frame(0.005f);
  expected = {"start:late", "frame:late", "after:late"};
  EXPECT_EQ(log, expected);
}

TEST_F(SceneFrame, InactiveObjectsGetNoHooksAndStartWhenActivated) {
  engine::GameObject* o = scene().CreateObject("o");
  o->SetActive(false);
  // Added while the object is inactive, the Probe does not even get created; that hook comes
  // together with enabled at the first activation.
  o->AddComponent<Probe>(&log, "o");
  Frames(2, 0.005f);
  EXPECT_TRUE(log.empty());
  o->SetActive(true);
  Log expected = {"created:o", "enabled:o"};
  EXPECT_EQ(log, expected);
  log.clear();
  scene().Frame(0.005f);
  // Called between frames, this delivers disabled immediately, not at the next frame.
  o->SetActive(false);
  expected = {"start:o", "frame:o", "after:o", "disabled:o"};
  EXPECT_EQ(log, expected);
}

TEST_F(SceneFrame, DeactivatingAParentDisablesTheWholeSubtree) {
  engine::GameObject* parent = scene().CreateObject("p");
  engine::GameObject* child = scene().CreateObject("c", &parent->transform());
  child->AddComponent<Probe>(&log, "c");
  log.clear();
  // The child's own flag stays set; it is the parent's state that makes it inactive in the
  // hierarchy and brings the disabled hook.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(log, Log{"disabled:c"});
}

TEST_F(SceneFrame, RefsReadAbsentOnceTheObjectIsRemoved) {
  engine::GameObject* o = scene().CreateObject("o");
  Probe* p = o->AddComponent<Probe>(&log, "o");
  // A Ref can be tested after its target is gone, unlike the raw pointers o and p, which must not
  // be followed once the removal has run.
  engine::Ref<engine::GameObject> objRef(o);
  engine::Ref<Probe> compRef(p);
  scene().Destroy(o);
  scene().Destroy(o);  // twice: still one removal
  EXPECT_TRUE(objRef) << "still there until the end of the frame";
  EXPECT_TRUE(o->IsDestroyed());
  // What caches of looked-up pointers watch: it holds while nothing is removed, and moves on with
  // the removal.
  const std::uint64_t removals = engine::Object::Removals();
  scene().Frame(0.01f);
  EXPECT_GT(engine::Object::Removals(), removals);
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(compRef);
  EXPECT_TRUE(objRef == nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "removed:o"), 1);
  // A new object may reuse the slot; the stale handle must not see it.
  engine::GameObject* fresh = scene().CreateObject("fresh");
  EXPECT_FALSE(objRef);
  EXPECT_NE(objRef.get(), fresh);
}

TEST_F(SceneFrame, AChildMovedOutOfADestroyedTreeIsStillRemoved) {
  engine::GameObject* parent = scene().CreateObject("p");
  engine::GameObject* child = scene().CreateObject("c", &parent->transform());
  child->AddComponent<Probe>(&log, "c");
  engine::Ref<engine::GameObject> childRef(child);
  scene().Destroy(parent);
  // When the removal runs, the child is no longer under the parent, so a walk of the parent's
  // subtree at that point would miss it. It must go because it was in the tree when Destroy was
  // called.
  child->transform().SetParent(nullptr, true);
  scene().Frame(0.01f);
  EXPECT_FALSE(childRef);
  scene().Frame(0.01f);
  Log expected = {"created:c", "enabled:c", "disabled:c", "removed:c"};
  EXPECT_EQ(log, expected) << "destroyed before it started: never started, removed once";
}

TEST_F(SceneFrame, DestroyingAComponentLeavesItsObject) {
  engine::GameObject* o = scene().CreateObject("o");
  Probe* a = o->AddComponent<Probe>(&log, "a");
  o->AddComponent<Probe>(&log, "b");
  engine::Ref<Probe> ra(a);
  // Destroy also takes a single component, with the same wait for the end of the frame; the object
  // and its other component b stay.
  scene().Destroy(a);
  scene().Frame(0.01f);
  EXPECT_FALSE(ra);
  EXPECT_EQ(o->components().size(), 1u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "removed:a"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "removed:b"), 0);
}

class DestroyOthers : public engine::Component {
 public:
  std::vector<engine::GameObject*> victims;
  void OnFrame() override {
    for (auto* v : victims) scene().Destroy(v);
    // The victims are gone once this frame ends, so the pointers are dropped here before a later
    // frame could use them.
    victims.clear();
  }
};

TEST_F(SceneFrame, DestroyingWhileIteratingStillRunsTheFrameForEveryone) {
  auto* killer = scene().CreateObject("k")->AddComponent<DestroyOthers>();
  engine::GameObject* victim = scene().CreateObject("v");
  victim->AddComponent<Probe>(&log, "v");
  killer->victims.push_back(victim);
  scene().Frame(0.01f);
  // The victim was marked during the frame loop, after the killer: it still gets this frame's hooks.
  Log expected = {"created:v", "enabled:v", "start:v", "frame:v", "after:v", "disabled:v", "removed:v"};
  EXPECT_EQ(log, expected);
  // One more frame must add nothing to the log: no late hook and no second removal.
  scene().Frame(0.01f);
  EXPECT_EQ(log.size(), expected.size());
}

// Makes an object and destroys it again within its first frame, before it could start.
class SpawnAndDestroy : public engine::Component {
 public:
  explicit SpawnAndDestroy(Log* log) : log_(log) {}
  void OnFrame() override {
    if (done_) return;
    done_ = true;
    engine::GameObject* o = scene().CreateObject("brief");
    o->AddComponent<Probe>(log_, "brief");
    // Created and enabled have already run inside AddComponent, so the object leaves with disabled
    // and removed but without start.
    scene().Destroy(o);
  }

 private:
  Log* log_;
  bool done_ = false;
};

TEST_F(SceneFrame, AnObjectRemovedBeforeItStartedIsNeverStarted) {
  scene().CreateObject("spawner")->AddComponent<SpawnAndDestroy>(&log);
  Frames(2, 0.005f);  // the second frame's starts must not reach the removed component
  Log expected = {"created:brief", "enabled:brief", "disabled:brief", "removed:brief"};
  EXPECT_EQ(log, expected);
}

// Leaves a trail of objects behind when it goes, as an effect spawned on removal would.
class LeavesTrail : public engine::Component {
 public:
  void OnDisabled() override {
    // Adds 300 objects to a scene that is already being torn down; a teardown holding iterators or
    // references into a list that grows could break here.
    for (int i = 0; i < 300; ++i) scene().CreateObject("trail")->AddComponent<Marker>();
  }
};

TEST_F(SceneFrame, TeardownSurvivesHooksThatMakeObjects) {
  // Declared outside the block because b's last hooks write to it while the scene is being
  // destroyed.
  Log teardownLog;
  {
    engine::Scene local("Local");
    local.CreateObject("a")->AddComponent<LeavesTrail>();
    local.CreateObject("b")->AddComponent<Probe>(&teardownLog, "b");
  }
  Log expected = {"created:b", "enabled:b", "disabled:b", "removed:b"};
  EXPECT_EQ(teardownLog, expected);
}

TEST_F(SceneFrame, FixedStepsComeFromAnAccumulatorWithACap) {
  scene().CreateObject("o")->AddComponent<Probe>(&log, "o");
  // Counts entries in the log, so each log.clear() below starts the count again from zero.
  auto steps = [&] { return std::count(log.begin(), log.end(), "step:o"); };
  scene().Frame(0.05f);  // 2 steps, 0.01 left over
  EXPECT_EQ(steps(), 2);
  scene().Frame(0.01f);  // 0.02 accumulated: 1 more
  EXPECT_EQ(steps(), 3);
  log.clear();
  // 10 s would be 500 steps of 0.02 s; the cap keeps one long frame from running them all.
  scene().Frame(10.0f);  // a hitch: capped, the backlog dropped
  EXPECT_EQ(steps(), scene().maxStepsPerFrame);
  log.clear();
  // Any backlog kept from the long frame would show up as steps here; 0.01 s alone is too short
  // for one.
  scene().Frame(0.01f);
  EXPECT_EQ(steps(), 0);
}

class Focus : public engine::Component {
 public:
  std::vector<bool> seen;
  void OnFocus(bool f) override { seen.push_back(f); }
};

TEST_F(SceneFrame, FocusReachesActiveComponentsOnly) {
  auto* a = scene().CreateObject("a")->AddComponent<Focus>();
  engine::GameObject* off = scene().CreateObject("b");
  auto* b = off->AddComponent<Focus>();
  scene().Frame(0.01f);
  // Turned off after a frame in which it was active, so it is the state at the time of the
  // broadcast that counts.
  off->SetActive(false);
  scene().BroadcastFocus(false);
  EXPECT_EQ(a->seen, std::vector<bool>{false});
  EXPECT_TRUE(b->seen.empty());
}

TEST_F(SceneFrame, InstantiateBuildsAFreshHierarchyFromATemplate) {
  // The builder runs anew for each Instantiate. It must return the root, which is the object that
  // is placed and that reports the prefab.
  engine::Prefab prefab("thing", [](engine::Scene& s, engine::Transform* parent) {
    engine::GameObject* root = s.CreateObject("thing", parent);
    s.CreateObject("anchor", &root->transform())->AddComponent<Marker>();
    return root;
  });
  engine::GameObject* a = scene().Instantiate(prefab);
  engine::GameObject* b = scene().Instantiate(prefab, engine::Vector3(1, 2, 3), engine::Quaternion(1, 0, 0, 0));
  EXPECT_EQ(a->prefab(), &prefab);
  // The Marker sits on the child, so two different markers prove that the children are separate
  // objects too, not just the roots.
  EXPECT_NE(a->GetComponentInChildren<Marker>(), b->GetComponentInChildren<Marker>());
  EXPECT_EQ(b->transform().position(), engine::Vector3(1, 2, 3));
  engine::GameObject* copy = scene().InstantiateCopy(*b);
  ASSERT_NE(copy, nullptr);
  // The copy is made from b, not from the prefab, yet it still reports the prefab that b came
  // from.
  EXPECT_EQ(copy->prefab(), &prefab);
}

}  // namespace

namespace {

// Holds the address of the test's own unique_ptr, so resetting it destroys that scene in the
// middle of another scene's frame.
class DestroysScene : public engine::Component {
 public:
  std::unique_ptr<engine::Scene>* victim = nullptr;
  void OnFrame() override { victim->reset(); }
};

TEST(SceneActive, AFrameDoesNotHandTheActiveRoleBackToASceneDestroyedDuringIt) {
  auto other = std::make_unique<engine::Scene>("Other");
  engine::Scene::SetActive(other.get());
  engine::Scene running("Running");
  running.CreateObject("killer")->AddComponent<DestroysScene>()->victim = &other;
  // Other is the active scene when this frame begins and is destroyed during it, so putting the
  // earlier pointer back at the end would leave it dangling. Running is expected to hold the role
  // instead.
  running.Frame(0.01f);
  EXPECT_EQ(other, nullptr);
  EXPECT_NE(engine::Scene::Active(), nullptr);
  EXPECT_EQ(engine::Scene::Active(), &running);
  // Running is a local of this test, so the active pointer is cleared before it goes.
  engine::Scene::SetActive(nullptr);
}

}  // namespace
