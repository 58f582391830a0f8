#pragma once
// Timed actions run on behalf of other components: an action lasts a number of seconds, may report
// the time left once per frame, and calls its end callback when the time is up.
//
// Each action is filed under its owner, which has at most one running action: a new Delay for the
// same owner replaces the running one without calling it back. The actions run on this service's
// component, so they go on (and call back) when the owner is disabled or destroyed; an owner that
// must not be called back after it leaves kills its action with KillTaskFor first.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace game {

class ParallelActionSystem : public engine::Component {
 public:
  using Action = engine::Action;
  using ProgressCallback = std::function<void(float timeLeft)>;

  struct ActionTask {
    // The owner: the key of the kill operations. Compared as a scene object, so an owner that has
    // been removed compares equal to an absent one.
    engine::Ref<engine::Component> Parent;
    engine::RoutineHandle Routine;
    Action Callback;

    static std::unique_ptr<ActionTask> Create(engine::Component* parent);
    std::uint64_t serial() const { return serial_; }

   private:
    std::uint64_t serial_ = 0;
  };

  inline static ParallelActionSystem* instance = nullptr;

  // Starts an action of `time` seconds for `parent`, replacing its running one. The first step runs
  // inside this call and already counts this frame's time: `processingCallback` gets the time left
  // after each frame (last value 0 or below); `endCallback` runs one frame after that, or inside
  // this call when `time` is not above 0. Both callbacks may be absent.
  void Delay(engine::Component* parent, float time, ProgressCallback processingCallback, Action endCallback);
  // Cancels the owner's action without calling anything.
  void KillTaskFor(engine::Component* parent);
  // Calls the owner's end callback now, then cancels the action.
  void KillTaskForWithCallback(engine::Component* parent);

  const std::vector<std::unique_ptr<ActionTask>>& tasks() const { return _delayingTasks; }

  void OnCreated() override;
  void OnDisabled() override;
  void OnRemoved() override;

 private:
  ActionTask* FindFor(engine::Component* parent) const;
  ActionTask* FindBySerial(std::uint64_t serial) const;
  void RemoveBySerial(std::uint64_t serial);
  engine::Routine Run(std::uint64_t serial, float time, ProgressCallback processingCallback);

  std::vector<std::unique_ptr<ActionTask>> _delayingTasks;
};

}  // namespace game
