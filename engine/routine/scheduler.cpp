/*
 * Keeps each coroutine in a slot of a reusable table and drives it from one suspension to the
 * next. Start runs the first step and ResumeDue the later ones; both mark the entry as stepping
 * around resume(), then AfterStep records when it is next due or frees it. Free destroys the
 * coroutine at once but parks its slot until order_ no longer names it. A step may call back into
 * Start, so entries_ can reallocate during resume() and references into it must be fetched again.
 */
#include "engine/routine/scheduler.h"

#include <algorithm>

#include "engine/time/time.h"

namespace engine {
namespace {
// Frame times are summed in double; a wait of exactly k frames must not slip to k + 1 by rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::RoutineScheduler() {
  // Slot 0 stays taken because a RoutineHandle with slot 0 reads as empty.
  entries_.resize(1);
  entries_.reserve(64);
  order_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // A coroutine may be destroyed only while suspended, so one that is in the middle of a step is
    // skipped.
    if (e.active && !e.stepping) Free(static_cast<std::uint32_t>(i));
  }
  order_.clear();
  free_.insert(free_.end(), pendingFree_.begin(), pendingFree_.end());
  pendingFree_.clear();
}

RoutineHandle RoutineScheduler::Start(RoutineOwner owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{});
  }
  {
    Entry& e = entries_[slot];
    e.coroutine = h;
    e.owner = owner;
    e.active = true;
    e.stopped = false;
    e.stepping = true;
  }
  ++running_;
  RoutineHandle handle{slot, entries_[slot].generation};
  const FrameTime& t = Time();
  h.resume();  // may start further routines: entries_ can grow, so index again afterwards
  entries_[slot].stepping = false;
  AfterStep(slot, t.time, t.frame);
  // Free has bumped the generation if the first step was also the last; such a slot never enters
  // order_.
  if (!entries_[slot].active || entries_[slot].generation != handle.generation) return {};
  order_.push_back(slot);
  return handle;
}

void RoutineScheduler::AfterStep(std::uint32_t slot, double now, std::int64_t frame) {
  Entry& e = entries_[slot];
  if (e.stopped || e.coroutine.done()) {
    Free(slot);
    return;
  }
  auto& p = e.coroutine.promise();
  e.wait = p.wait;
  // Even a zero-second wait skips the current frame. For example, a 0.5 s wait made at time 10.0
  // in frame 100 gives wakeFrame 101 and wakeTime 10.5, and ResumeDue requires both.
  e.wakeFrame = frame + 1;
  e.wakeTime = p.wait == RoutineWait::Seconds ? now + static_cast<double>(p.seconds) : 0.0;
}

void RoutineScheduler::Free(std::uint32_t slot) {
  Entry& e = entries_[slot];
  if (!e.active) return;
  if (e.coroutine) e.coroutine.destroy();
  e.coroutine = {};
  e.active = false;
  e.stopped = false;
  // Handles given out earlier stop matching here; on wrap-around 0 is skipped, as entries start at
  // 1.
  ++e.generation;
  if (e.generation == 0) e.generation = 1;
  pendingFree_.push_back(slot);  // reusable once the resume order no longer names it
  --running_;
  orderDirty_ = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Entry& e = entries_[handle.slot];
  if (e.stepping) {
    e.stopped = true;  // ends once the current step suspends
  } else {
    Free(handle.slot);
  }
}

void RoutineScheduler::StopAll(RoutineOwner owner) {
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.active || e.owner != owner) continue;
    if (e.stepping) {
      e.stopped = true;
    } else {
      Free(static_cast<std::uint32_t>(i));
    }
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle || handle.slot >= entries_.size()) return false;
  const Entry& e = entries_[handle.slot];
  return e.active && !e.stopped && e.generation == handle.generation;
}

void RoutineScheduler::ResumeDue(double now, std::int64_t frame) {
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t slot = order_[i];
    Entry* e = &entries_[slot];
    if (!e->active || e->stopped || e->stepping) continue;
    if (frame < e->wakeFrame) continue;
    if (e->wait == RoutineWait::Seconds && now + kTimeEpsilon < e->wakeTime) continue;
    std::uint32_t gen = e->generation;
    e->stepping = true;
    e->coroutine.promise().wait = RoutineWait::None;
    e->coroutine.resume();
    e = &entries_[slot];
    if (e->generation != gen) continue;
    e->stepping = false;
    AfterStep(slot, now, frame);
  }
  if (orderDirty_) {
    // Purge the order before releasing slots: a reused slot still listed here would give its new
    // routine the old one's place.
    std::erase_if(order_, [this](std::uint32_t s) { return !entries_[s].active; });
    free_.insert(free_.end(), pendingFree_.begin(), pendingFree_.end());
    pendingFree_.clear();
    orderDirty_ = false;
  }
}

}  // namespace engine
