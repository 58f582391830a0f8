/*
 * Numbers motion tasks from 1 upwards; 0 is the serial of one not made here.
 */
#include "game/services/transform_task.h"

namespace game {

std::unique_ptr<TransformTask> TransformTask::Create(engine::Transform& transform) {
  static std::uint64_t nextSerial = 0;
  auto task = std::make_unique<TransformTask>();
  task->MovingTransform = &transform;
  task->serial_ = ++nextSerial;
  return task;
}

}  // namespace game
