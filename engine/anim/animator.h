#pragma once
// Animation controllers: named states switched by named triggers, each state posing the object
// procedurally (a function of the time spent in it). Disabling the controller freezes the pose.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Animator : public Component {
 public:
  // Called every frame while the state is current, with the seconds spent in it.
  using Pose = std::function<void(float stateTime)>;

  // Adds a state; a trigger of the same name switches to it. The first state added is the start.
  void AddState(std::string name, Pose pose);
  // Switches to the state of that name (unknown names are ignored, as a controller without that
  // trigger would). Looks the name up: fine for events, not for per-frame code.
  void SetTrigger(std::string_view name);
  const std::string& state() const;
  float stateTime() const { return stateTime_; }
  // Every trigger received, in order: what tests look at.
  const std::vector<std::string>& triggerHistory() const { return history_; }
  float speed = 1.0f;

  void OnFrame() override;

 private:
  struct State {
    std::string name;
    Pose pose;
  };
  std::vector<State> states_;
  std::vector<std::string> history_;
  int current_ = -1;
  float stateTime_ = 0.0f;
};

}  // namespace engine
