#pragma once
// The scheduler that owns running routines and resumes the due ones once per frame.
#include <cstdint>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

// Who a routine belongs to, so StopAll can end every routine of one owner. The scheduler only
// compares these; components pass their object handle's slot and generation.
struct RoutineOwner {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const RoutineOwner&) const = default;
};

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step now. An empty handle when the routine finished (or was stopped) in it.
  RoutineHandle Start(RoutineOwner owner, Routine routine);
  // Stops a routine. From inside its own step the step finishes first; otherwise it is ended now.
  void Stop(RoutineHandle handle);
  void StopAll(RoutineOwner owner);
  bool IsRunning(RoutineHandle handle) const;

  // Resumes, in start order, every routine that is due in this frame. Routines started while this
  // runs wait for the next frame.
  void ResumeDue(double now, std::int64_t frame);
  void Clear();
  std::size_t Count() const { return running_; }

 private:
  struct Entry {
    Routine::Handle coroutine{};
    RoutineOwner owner{};
    std::uint32_t generation = 1;
    RoutineWait wait = RoutineWait::None;
    double wakeTime = 0.0;
    std::int64_t wakeFrame = 0;
    bool active = false;
    bool stopped = false;
    bool stepping = false;
  };

  // After a step: record the wait, or end the routine if it finished or was stopped.
  void AfterStep(std::uint32_t slot, double now, std::int64_t frame);
  void Free(std::uint32_t slot);

  std::vector<Entry> entries_;            // slot 0 unused
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> pendingFree_;
  std::vector<std::uint32_t> order_;      // resume order: start order
  std::size_t running_ = 0;
  bool orderDirty_ = false;
};

}  // namespace engine
