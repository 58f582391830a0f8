#pragma once
// Frame time, fixed step time, and the wall clock.
//
// Nothing in the game reads the real clock except WallClock, and tests replace that too: a run is
// reproducible from its frame times and its starting instant.
#include <chrono>
#include <cstdint>

namespace engine {

struct FrameTime {
  float delta = 0.0f;         // seconds since the previous frame
  double time = 0.0;          // seconds since the scene clock started, summed from frame deltas
  float fixedDelta = 0.02f;   // duration of one physics step
  std::int64_t frame = 0;     // frames run so far; the first frame is 1
  int targetFrameRate = -1;   // what the game asked for; the app's loop honours it
};

// The process-wide frame clock, advanced by Scene::Frame.
const FrameTime& Time();
FrameTime& MutableTime();
void ResetTime();

// UTC wall clock with the local time-zone offset. By default the system clock; a manual source makes
// it deterministic (tests, and headless runs started with --now).
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static TimePoint NowUtc();
  // Local time minus UTC, in seconds, at the current instant.
  static int UtcOffsetSeconds();

  // Switch to a manual clock at `start` (UTC) with a fixed offset; Advance moves it on.
  static void SetManual(TimePoint start, int utcOffsetSeconds = 0);
  static void Advance(double seconds);
  static void SetOffset(int utcOffsetSeconds);
  static void UseSystem();
  static bool IsManual();
};

// "2024-05-01T12:00:00Z" -> time point; false when it does not parse.
bool ParseUtcIso8601(const char* text, WallClock::TimePoint* out);
// Time point -> "2024-05-01T12:00:00Z".
void FormatUtcIso8601(WallClock::TimePoint t, char* out, int size);

}  // namespace engine
