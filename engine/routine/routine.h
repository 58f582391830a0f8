#pragma once
// Frame routines: C++20 coroutines resumed by the scene's scheduler.
//
//   engine::Routine Blink() {
//     for (;;) { Toggle(); co_await engine::WaitForSeconds{0.5f}; }
//   }
//   StartRoutine(Blink());   // the first step runs now, inside this call
//
// A Routine value owns its coroutine until it is handed to StartRoutine; from then on the scheduler
// owns it and the caller keeps a weak RoutineHandle. A routine never resumes in the frame it waited
// in; a seconds-wait resumes in the first frame at or after its moment.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

struct NextFrame {};
struct WaitForSeconds {
  float seconds = 0.0f;
};

enum class RoutineWait : std::uint8_t { None, Frame, Seconds };

class Routine {
 public:
  struct promise_type {
    RoutineWait wait = RoutineWait::None;
    float seconds = 0.0f;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    std::suspend_always await_transform(NextFrame) {
      wait = RoutineWait::Frame;
      return {};
    }
    std::suspend_always await_transform(WaitForSeconds w) {
      wait = RoutineWait::Seconds;
      seconds = w.seconds;
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(h_); }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Weak handle to a running routine: slot plus generation, so a finished routine's handle reads as
// not running even after its slot is reused.
struct RoutineHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return slot != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
