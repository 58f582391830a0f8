/*
 * Runs each motion as a coroutine paired with a listed task. A start call goes through BeginTask,
 * which cancels the object's old task of that kind and lists a new one, then LaunchTask, which
 * starts the coroutine and stores its handle in the task. The coroutine steps once a frame until
 * the goal is within reach, then places the object, calls back and removes its task. The two sides
 * refer to each other by serial and not by pointer, because a callback may replace and free the
 * task at that moment.
 */
#include "game/services/movement_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/log/assert.h"
#include "engine/time/time.h"

namespace game {
namespace {

// Static storage keeps these alive for the whole program, so the pointers in Towards and Lerp stay
// valid after the service that set them is gone.
const TowardsMoving kTowards;
const LerpMoving kLerp;

// Alive and not on its way out: an object destroyed this frame is still found until the end of the
// frame, and a motion must not keep writing to it or report it arrived.
bool Exists(const engine::Ref<engine::Transform>& t) {
  const engine::Transform* p = t.get();
  return p && !p->gameObject()->IsDestroyed();
}

// The distance one frame covers, also used as the arrival radius: 0.02 s at speed 5 gives 0.1.
// Turn reads it as degrees, and Turn and Scale also use it as a blend fraction.
float StepLength(float speed) { return engine::Time().delta * speed; }

TransformTask* FindByTransform(const MovementSystem::TaskList& list, const engine::Transform& transform) {
  for (const auto& task : list)
    if (task->MovingTransform.handle() == transform.GetHandle()) return task.get();
  return nullptr;
}

TransformTask* FindBySerial(const MovementSystem::TaskList& list, std::uint64_t serial) {
  for (const auto& task : list)
    if (task->serial() == serial) return task.get();
  return nullptr;
}

// A finishing routine removes its own task by serial: if a callback replaced it, nothing is found.
void RemoveBySerial(MovementSystem::TaskList& list, std::uint64_t serial) {
  auto it = std::find_if(list.begin(), list.end(), [serial](const auto& t) { return t->serial() == serial; });
  if (it != list.end()) list.erase(it);
}

}  // namespace

void MovementSystem::OnCreated() {
  // The newest service wins and the earlier one is destroyed; OnRemoved then leaves the pointer
  // alone because it already names the new one.
  if (instance && instance != this) engine::Destroy(instance);
  instance = this;
  Towards = &kTowards;
  Lerp = &kLerp;
}

void MovementSystem::OnDisabled() {
  // The engine has stopped every routine of this component already; the tasks they ran are over.
  changePositionTasks.clear();
  changeRotationTasks.clear();
  changeScaleTasks.clear();
}

void MovementSystem::OnRemoved() {
  if (instance == this) instance = nullptr;
}

std::uint64_t MovementSystem::BeginTask(TaskList& list, engine::Transform& transform) {
  // The old task must go before the new one is added: FindByTransform returns the first match, so
  // a second entry for the same object would be out of its reach.
  Kill(list, FindByTransform(list, transform));
  list.push_back(TransformTask::Create(transform));
  return list.back()->serial();
}

void MovementSystem::LaunchTask(TaskList& list, std::uint64_t serial, engine::Routine routine) {
  // The first step, callback included, may run inside StartRoutine, before the handle is known
  // here. The task is therefore looked up again by serial afterwards instead of being kept as a
  // pointer across the call.
  engine::RoutineHandle handle = StartRoutine(std::move(routine));
  TransformTask* task = FindBySerial(list, serial);
  if (!task) {
    // Completed in its first step, or replaced from a callback before its handle could be stored.
    if (handle) StopRoutine(handle);
    return;
  }
  if (handle) {
    task->Routine = handle;
  } else {
    RemoveBySerial(list, serial);  // the service is inactive and refused the routine
  }
}

void MovementSystem::Kill(TaskList& list, TransformTask* task) {
  if (!task) return;
  auto it = std::find_if(list.begin(), list.end(), [task](const auto& t) { return t.get() == task; });
  if (it == list.end()) return;
  // The handle is still empty while a motion's first step runs. A kill made at that point only
  // erases the task, and LaunchTask then finds it missing and stops the routine.
  if ((*it)->Routine) StopRoutine((*it)->Routine);
  list.erase(it);
}

void MovementSystem::MoveToWorld(engine::Transform& transform, engine::Transform& target, const IMoving* movingType,
                                 float speed, Action callback, float treshold) {
  ENGINE_ASSERT(movingType, "movement: MoveToWorld needs a moving type");
  const std::uint64_t serial = BeginTask(changePositionTasks, transform);
  // The coroutine gets Refs built from the addresses, so it can notice later that either object
  // was destroyed.
  LaunchTask(changePositionTasks, serial,
             Chase(serial, &transform, &target, movingType, speed, std::move(callback), treshold));
}

void MovementSystem::MoveToWorld(engine::Transform& transform, const engine::Vector3& position,
                                 const IMoving* movingType, float speed, Action callback, float treshold,
                                 bool applyPosition) {
  ENGINE_ASSERT(movingType, "movement: MoveToWorld needs a moving type");
  const std::uint64_t serial = BeginTask(changePositionTasks, transform);
  LaunchTask(changePositionTasks, serial,
             ToWorldPoint(serial, &transform, position, movingType, speed, std::move(callback), treshold,
                          applyPosition));
}

void MovementSystem::MoveToLocal(engine::Transform& transform, const engine::Vector3& position,
                                 const IMoving* movingType, float speed, Action callback, float treshold) {
  ENGINE_ASSERT(movingType, "movement: MoveToLocal needs a moving type");
  // Local moves share the position list with world moves, so either kind replaces the other.
  const std::uint64_t serial = BeginTask(changePositionTasks, transform);
  LaunchTask(changePositionTasks, serial,
             ToLocalPoint(serial, &transform, position, movingType, speed, std::move(callback), treshold));
}

void MovementSystem::RotateToLocal(engine::Transform& transform, const engine::Vector3& rotation, float speed,
                                   Action callback) {
  const std::uint64_t serial = BeginTask(changeRotationTasks, transform);
  // The task holds the only copy of the callback: the turn takes it from there when it completes,
  // and KillRotationTaskWithCallback when it is cut short.
  changeRotationTasks.back()->Callback = std::move(callback);
  LaunchTask(changeRotationTasks, serial, Turn(serial, &transform, rotation, speed));
}

void MovementSystem::ScaleTo(engine::Transform& transform, const engine::Vector3& scale, float speed,
                             Action callback) {
  const std::uint64_t serial = BeginTask(changeScaleTasks, transform);
  // The callback lives only in the coroutine here, so killing the task drops it uncalled; a turn
  // keeps its callback in the task instead.
  LaunchTask(changeScaleTasks, serial, Scale(serial, &transform, scale, speed, std::move(callback)));
}

// With no task to find, the Kill methods cannot reach a pending delay. Disabling the component
// stops it like the other routines, and its callback is then lost.
void MovementSystem::Delay(float time, Action callback) { StartRoutine(Wait(time, std::move(callback))); }

TransformTask* MovementSystem::GetPositionTaskByTransform(const engine::Transform& transform) const {
  return FindByTransform(changePositionTasks, transform);
}
TransformTask* MovementSystem::GetRotationTaskByTransform(const engine::Transform& transform) const {
  return FindByTransform(changeRotationTasks, transform);
}
TransformTask* MovementSystem::GetScaleTaskByTransform(const engine::Transform& transform) const {
  return FindByTransform(changeScaleTasks, transform);
}

void MovementSystem::KillPositionTask(TransformTask* task) { Kill(changePositionTasks, task); }
void MovementSystem::KillRotationTask(TransformTask* task) { Kill(changeRotationTasks, task); }
void MovementSystem::KillScaleTask(TransformTask* task) { Kill(changeScaleTasks, task); }

void MovementSystem::KillRotationTaskWithCallback(TransformTask* task) {
  if (!task || !FindBySerial(changeRotationTasks, task->serial())) return;
  const std::uint64_t serial = task->serial();
  // Moved out first: the callback may start a new turn of the object, which frees this task.
  Action callback = std::move(task->Callback);
  // Cleared before the call, so that a nested kill from inside the callback cannot run it a second
  // time.
  task->Callback = nullptr;
  if (callback) callback();
  // Searched again by serial: if the callback began a new turn, the old serial is gone, Kill
  // receives null and the new turn keeps running.
  Kill(changeRotationTasks, FindBySerial(changeRotationTasks, serial));
}

// Parameters are values or Refs because the coroutine outlives the start call, where a plain
// reference would dangle. movingType is a raw pointer and must outlive the motion, as the shared
// Towards and Lerp do.
engine::Routine MovementSystem::Chase(std::uint64_t serial, engine::Ref<engine::Transform> moved,
                                      engine::Ref<engine::Transform> target, const IMoving* movingType, float speed,
                                      Action callback, float treshold) {
  for (;;) {
    // Tested anew after every wait, since the object may have been destroyed between two frames.
    if (!Exists(moved)) {
      RemoveBySerial(changePositionTasks, serial);
      co_return;
    }
    // With a step of 0.1 and a treshold of 0.5 the chase ends at distance 0.6. A lost target ends
    // it too, and is tested first so that its position is not read.
    if (!Exists(target) ||
        engine::math::Distance(moved->position(), target->position()) <= StepLength(speed) + treshold)
      break;
    moved->SetPosition(movingType->GetPosition(moved->position(), target->position(), speed));
    co_await engine::NextFrame{};
  }
  // This last jump can be as long as one step plus treshold, so a large treshold makes it visible.
  if (Exists(target)) moved->SetPosition(target->position());
  if (callback) callback();
  RemoveBySerial(changePositionTasks, serial);
}

engine::Routine MovementSystem::ToWorldPoint(std::uint64_t serial, engine::Ref<engine::Transform> moved,
                                             engine::Vector3 position, const IMoving* movingType, float speed,
                                             Action callback, float treshold, bool applyPosition) {
  for (;;) {
    if (!Exists(moved)) {
      RemoveBySerial(changePositionTasks, serial);
      co_return;
    }
    if (engine::math::Distance(moved->position(), position) <= StepLength(speed) + treshold) break;
    moved->SetPosition(movingType->GetPosition(moved->position(), position, speed));
    co_await engine::NextFrame{};
  }
  // Without this the object rests short of the point, by up to one step plus treshold.
  if (applyPosition) moved->SetPosition(position);
  if (callback) callback();
  RemoveBySerial(changePositionTasks, serial);
}

engine::Routine MovementSystem::ToLocalPoint(std::uint64_t serial, engine::Ref<engine::Transform> moved,
                                             engine::Vector3 position, const IMoving* movingType, float speed,
                                             Action callback, float treshold) {
  for (;;) {
    if (!Exists(moved)) {
      RemoveBySerial(changePositionTasks, serial);
      co_return;
    }
    // Distance, step and treshold are all in the parent's units, so under a parent scaled by 2 the
    // object covers twice the distance in the world.
    if (engine::math::Distance(moved->localPosition(), position) <= StepLength(speed) + treshold) break;
    moved->SetLocalPosition(movingType->GetPosition(moved->localPosition(), position, speed));
    co_await engine::NextFrame{};
  }
  moved->SetLocalPosition(position);
  if (callback) callback();
  RemoveBySerial(changePositionTasks, serial);
}

engine::Routine MovementSystem::Turn(std::uint64_t serial, engine::Ref<engine::Transform> moved,
                                     engine::Vector3 rotation, float speed) {
  // The tracker only decides when the turn ends. It starts a full turn below the object's angles,
  // so a turn lasts as long as that distance takes to shrink, however far the object really turns.
  engine::Vector3 tracker{0.0f};
  // From angles 0 to a rotation of 0 the tracker starts at -360 on each axis, a distance of about
  // 624. With a step of 0.1 each frame leaves nine tenths of it, so the turn ends after 83 frames
  // although the object does not visibly move.
  if (Exists(moved)) tracker = moved->localEulerAngles() - engine::Vector3(360.0f);
  const engine::Quaternion goal = engine::math::Euler(rotation);
  for (;;) {
    if (!Exists(moved)) {
      RemoveBySerial(changeRotationTasks, serial);
      co_return;
    }
    const float step = StepLength(speed);
    if (engine::math::Distance(tracker, rotation) <= step) break;
    // Clamped so that a long frame cannot carry the tracker or the rotation beyond the goal; at 1
    // both reach it in a single step.
    const float t = engine::math::Clamp01(step);
    tracker += (rotation - tracker) * t;
    // Blends from the object's present rotation, so a rotation written by other code meanwhile is
    // eased toward the goal from there, not overwritten as Scale does.
    moved->SetLocalRotation(engine::math::Nlerp(moved->localRotation(), goal, t));
    co_await engine::NextFrame{};
  }
  moved->SetLocalRotation(goal);
  Action callback;
  // Moved into a local first, because the callback may start another turn of this object and so
  // free the task that held it.
  if (TransformTask* task = FindBySerial(changeRotationTasks, serial)) callback = std::move(task->Callback);
  if (callback) callback();
  RemoveBySerial(changeRotationTasks, serial);
}

engine::Routine MovementSystem::Scale(std::uint64_t serial, engine::Ref<engine::Transform> moved,
                                      engine::Vector3 scale, float speed, Action callback) {
  engine::Vector3 current{0.0f};
  // The starting scale is read once, and the steps then work from this copy alone.
  if (Exists(moved)) current = moved->localScale();
  for (;;) {
    if (!Exists(moved)) {
      RemoveBySerial(changeScaleTasks, serial);
      co_return;
    }
    const float step = StepLength(speed);
    if (engine::math::Distance(current, scale) <= step) break;
    // Eases out: from 1 to 2 on one axis with a step of 0.1 it goes 1.1, 1.19 and so on, until the
    // gap is no more than 0.1 and the exact scale is set.
    current += (scale - current) * engine::math::Clamp01(step);
    // Written from the tracker every frame: a scale set by anyone else meanwhile is overwritten.
    moved->SetLocalScale(current);
    co_await engine::NextFrame{};
  }
  moved->SetLocalScale(scale);
  if (callback) callback();
  RemoveBySerial(changeScaleTasks, serial);
}

engine::Routine MovementSystem::Wait(float time, Action callback) {
  // Suspends even for a time of zero, which keeps the callback out of the Delay call itself.
  co_await engine::WaitForSeconds{time};
  if (callback) callback();
}

}  // namespace game
