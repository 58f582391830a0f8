/*
 * Triggers pick the current state by name, and each frame advances that state's clock, scaled by
 * speed, before handing it to the pose.
 */
#include "engine/anim/animator.h"

#include "engine/time/time.h"

namespace engine {

namespace {
const std::string kNone;
}

void Animator::AddState(std::string name, Pose pose) {
  states_.push_back({std::move(name), std::move(pose)});
  if (current_ < 0) current_ = 0;
}

void Animator::SetTrigger(std::string_view name) {
  history_.emplace_back(name);
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) {
      // Triggering the state already current lets its clock run on; only a real change restarts it
      // from zero.
      if (current_ != static_cast<int>(i)) stateTime_ = 0.0f;
      current_ = static_cast<int>(i);
      return;
    }
}

const std::string& Animator::state() const {
  return current_ >= 0 ? states_[static_cast<std::size_t>(current_)].name : kNone;
}

void Animator::OnFrame() {
  if (current_ < 0) return;
  stateTime_ += Time().delta * speed;
  auto& s = states_[static_cast<std::size_t>(current_)];
  if (s.pose) s.pose(stateTime_);
}

}  // namespace engine
