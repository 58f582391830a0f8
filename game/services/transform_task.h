#pragma once
// One running motion of the movement service: which object it moves and the routine that moves it.
#include <cstdint>
#include <memory>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/routine/routine.h"

namespace game {

struct TransformTask {
  // The moved object; reads absent once the object has been removed.
  engine::Ref<engine::Transform> MovingTransform;
  // The routine running the motion on the MovementSystem component.
  engine::RoutineHandle Routine;
  // Only turns keep their completion callback here, for KillRotationTaskWithCallback.
  engine::Action Callback;

  // The only way tasks are made, so every task gets its own serial: a finishing routine removes its
  // task by serial, which stays safe after the task itself has been killed and freed.
  static std::unique_ptr<TransformTask> Create(engine::Transform& transform);

  std::uint64_t serial() const { return serial_; }

 private:
  std::uint64_t serial_ = 0;
};

}  // namespace game
