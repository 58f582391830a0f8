/*
 * Splits a start into back-to-back phases: one clock reading in End closes a phase and opens the
 * next, leaving no gaps.
 */
#include "app/startup_phases.h"

#include <cmath>

namespace app {

void StartupPhases::End(const char* phase) {
  const Clock::time_point now = Clock::now();
  // Only the pointer is kept, so the name must outlive this object.
  phases_.push_back({phase, std::chrono::duration<double, std::milli>(now - last_).count()});
  last_ = now;
}

double StartupPhases::TotalMs() const { return std::chrono::duration<double, std::milli>(last_ - start_).count(); }

std::string StartupPhases::Line() const {
  std::string line = "start-up " + std::to_string(std::lround(TotalMs())) + " ms";
  const char* separator = ": ";
  for (const Phase& p : phases_) {
    line += separator;
    line += p.name;
    line += ' ';
    // Rounded apart from the total: two phases of 1.4 print as 1 and 1 beside 3.
    line += std::to_string(std::lround(p.ms));
    separator = ", ";
  }
  return line;
}

}  // namespace app
