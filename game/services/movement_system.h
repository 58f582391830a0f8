#pragma once
// The service that animates placements over time: positions (chasing an object, to a world point, to
// a local point), local rotations and local scales, plus a plain delayed call.
//
// Every motion is a frame routine on this component, recorded as a TransformTask in one of three
// lists (position, rotation, scale). An object has at most one task per list: a new motion replaces
// the running one of the same kind silently, while motions of the other kinds go on.
//
// Ordering callers rely on:
//   - a motion's first step runs inside the start call; when the goal is already within reach the
//     object is placed and called back before the call returns;
//   - a completed motion calls back exactly once, after the object has been placed on the goal, and
//     before its task leaves the list, so the callback may start a new motion of the same object;
//   - a replaced or killed motion never calls back (KillRotationTaskWithCallback excepted);
//   - a motion whose moved object has been destroyed ends at its next step without touching the
//     object and without calling back. A chase whose *target* is gone still calls back, unplaced.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "game/services/lerp_moving.h"
#include "game/services/towards_moving.h"
#include "game/services/transform_task.h"

namespace game {

class MovementSystem : public engine::Component {
 public:
  using Action = engine::Action;
  using TaskList = std::vector<std::unique_ptr<TransformTask>>;

  inline static MovementSystem* instance = nullptr;
  // The shared moving types; absent until a MovementSystem has been created.
  inline static const TowardsMoving* Towards = nullptr;
  inline static const LerpMoving* Lerp = nullptr;

  // Running tasks in order of addition. Read them; only the service changes them.
  TaskList changePositionTasks;
  TaskList changeRotationTasks;
  TaskList changeScaleTasks;

  // Chase `target` in world space; its position is read anew every frame.
  void MoveToWorld(engine::Transform& transform, engine::Transform& target, const IMoving* movingType, float speed,
                   Action callback, float treshold = 0.0f);
  // Move to a world point. With applyPosition false the object stays where its last step left it.
  void MoveToWorld(engine::Transform& transform, const engine::Vector3& position, const IMoving* movingType,
                   float speed, Action callback, float treshold = 0.0f, bool applyPosition = true);
  // Move to a point in the parent's space.
  void MoveToLocal(engine::Transform& transform, const engine::Vector3& position, const IMoving* movingType,
                   float speed, Action callback, float treshold = 0.0f);
  // Turn the local rotation to Euler angles (degrees). The callback may be absent.
  void RotateToLocal(engine::Transform& transform, const engine::Vector3& rotation, float speed,
                     Action callback = {});
  void ScaleTo(engine::Transform& transform, const engine::Vector3& scale, float speed, Action callback);
  // Calls back once `time` seconds have passed, never in the frame of the call. Not a task.
  void Delay(float time, Action callback);

  // The object's task in that list, or null.
  TransformTask* GetPositionTaskByTransform(const engine::Transform& transform) const;
  TransformTask* GetRotationTaskByTransform(const engine::Transform& transform) const;
  TransformTask* GetScaleTaskByTransform(const engine::Transform& transform) const;

  // Cancel without calling back; a null task, or one no longer listed, is ignored.
  void KillPositionTask(TransformTask* task);
  void KillRotationTask(TransformTask* task);
  void KillScaleTask(TransformTask* task);
  // Calls the turn's stored callback first, then cancels it.
  void KillRotationTaskWithCallback(TransformTask* task);
  void KillPositionTask(const engine::Transform& transform) { KillPositionTask(GetPositionTaskByTransform(transform)); }
  void KillRotationTask(const engine::Transform& transform) { KillRotationTask(GetRotationTaskByTransform(transform)); }
  void KillRotationTaskWithCallback(const engine::Transform& transform) {
    KillRotationTaskWithCallback(GetRotationTaskByTransform(transform));
  }
  void KillScaleTask(const engine::Transform& transform) { KillScaleTask(GetScaleTaskByTransform(transform)); }

  void OnCreated() override;
  void OnDisabled() override;
  void OnRemoved() override;

 private:
  // Replaces the object's task in `list` with a fresh one, listed before its routine starts, so a
  // motion that completes in its first step removes its own task instead of leaving it behind.
  std::uint64_t BeginTask(TaskList& list, engine::Transform& transform);
  void LaunchTask(TaskList& list, std::uint64_t serial, engine::Routine routine);
  void Kill(TaskList& list, TransformTask* task);

  engine::Routine Chase(std::uint64_t serial, engine::Ref<engine::Transform> moved,
                        engine::Ref<engine::Transform> target, const IMoving* movingType, float speed,
                        Action callback, float treshold);
  engine::Routine ToWorldPoint(std::uint64_t serial, engine::Ref<engine::Transform> moved, engine::Vector3 position,
                               const IMoving* movingType, float speed, Action callback, float treshold,
                               bool applyPosition);
  engine::Routine ToLocalPoint(std::uint64_t serial, engine::Ref<engine::Transform> moved, engine::Vector3 position,
                               const IMoving* movingType, float speed, Action callback, float treshold);
  engine::Routine Turn(std::uint64_t serial, engine::Ref<engine::Transform> moved, engine::Vector3 rotation,
                       float speed);
  engine::Routine Scale(std::uint64_t serial, engine::Ref<engine::Transform> moved, engine::Vector3 scale,
                        float speed, Action callback);
  engine::Routine Wait(float time, Action callback);
};

}  // namespace game
