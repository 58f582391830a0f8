#include "game/services/parallel_action_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/time/time.h"

namespace game {

std::unique_ptr<ParallelActionSystem::ActionTask> ParallelActionSystem::ActionTask::Create(
    engine::Component* parent) {
  static std::uint64_t nextSerial = 0;
  auto task = std::make_unique<ActionTask>();
  task->Parent = parent;
  task->serial_ = ++nextSerial;
  return task;
}

void ParallelActionSystem::OnCreated() {
  if (instance && instance != this) engine::Destroy(instance);
  instance = this;
}

void ParallelActionSystem::OnDisabled() {
  // Every routine of this component has been stopped by the engine; their tasks are over.
  _delayingTasks.clear();
}

void ParallelActionSystem::OnRemoved() {
  if (instance == this) instance = nullptr;
}

ParallelActionSystem::ActionTask* ParallelActionSystem::FindFor(engine::Component* parent) const {
  for (const auto& task : _delayingTasks)
    if (task->Parent == parent) return task.get();
  return nullptr;
}

ParallelActionSystem::ActionTask* ParallelActionSystem::FindBySerial(std::uint64_t serial) const {
  for (const auto& task : _delayingTasks)
    if (task->serial() == serial) return task.get();
  return nullptr;
}

void ParallelActionSystem::RemoveBySerial(std::uint64_t serial) {
  auto it = std::find_if(_delayingTasks.begin(), _delayingTasks.end(),
                         [serial](const auto& t) { return t->serial() == serial; });
  if (it != _delayingTasks.end()) _delayingTasks.erase(it);
}

void ParallelActionSystem::Delay(engine::Component* parent, float time, ProgressCallback processingCallback,
                                 Action endCallback) {
  KillTaskFor(parent);
  // Listed before the first step runs: an action that ends inside this call removes its own task,
  // and an end callback that starts a new action for the owner finds and replaces this one.
  _delayingTasks.push_back(ActionTask::Create(parent));
  ActionTask& task = *_delayingTasks.back();
  const std::uint64_t serial = task.serial();
  task.Callback = std::move(endCallback);
  engine::RoutineHandle handle = StartRoutine(Run(serial, time, std::move(processingCallback)));
  ActionTask* listed = FindBySerial(serial);
  if (!listed) {
    if (handle) StopRoutine(handle);  // replaced from its own progress callback in the first step
    return;
  }
  if (handle) {
    listed->Routine = handle;
  } else {
    RemoveBySerial(serial);  // the service is inactive and refused the routine
  }
}

void ParallelActionSystem::KillTaskFor(engine::Component* parent) {
  ActionTask* task = FindFor(parent);
  if (!task) return;
  if (task->Routine) StopRoutine(task->Routine);
  RemoveBySerial(task->serial());
}

void ParallelActionSystem::KillTaskForWithCallback(engine::Component* parent) {
  ActionTask* task = FindFor(parent);
  if (!task) return;
  const std::uint64_t serial = task->serial();
  // Moved out first: the callback may start a new action for the owner, which frees this task.
  Action callback = std::move(task->Callback);
  task->Callback = nullptr;
  if (callback) callback();
  if (ActionTask* still = FindBySerial(serial)) {
    if (still->Routine) StopRoutine(still->Routine);
    RemoveBySerial(serial);
  }
}

engine::Routine ParallelActionSystem::Run(std::uint64_t serial, float time, ProgressCallback processingCallback) {
  float timeLeft = time;
  while (timeLeft > 0.0f) {
    timeLeft -= engine::Time().delta;
    if (processingCallback) processingCallback(timeLeft);
    co_await engine::NextFrame{};
  }
  Action callback;
  if (ActionTask* task = FindBySerial(serial)) callback = std::move(task->Callback);
  if (callback) callback();
  RemoveBySerial(serial);
}

}  // namespace game
