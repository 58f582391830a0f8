#pragma once
// How long each step of a start took, written to the log as one line once the first frame is drawn
// ("app: start-up 412 ms: save 6, renderer 300, ..."), so a slow start can be read off any
// player's game.log and bench_startup can show where its time goes.
#include <chrono>
#include <string>
#include <vector>

namespace app {

class StartupPhases {
 public:
  using Clock = std::chrono::steady_clock;

  StartupPhases() : start_(Clock::now()), last_(start_) {}

  // Ends the phase running since the last call (or since construction) and names it.
  void End(const char* phase);
  // "start-up 412 ms: save 6, renderer 300, icons 40, scene 50, first frame 16".
  std::string Line() const;
  double TotalMs() const;

 private:
  struct Phase {
    const char* name;
    double ms;
  };
  Clock::time_point start_;
  Clock::time_point last_;
  std::vector<Phase> phases_;
};

}  // namespace app
