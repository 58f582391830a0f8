/*
 * Holds the process-wide frame time record and the state behind the wall clock. NowUtc and
 * UtcOffsetSeconds test the manual flag on each call, so SetManual and UseSystem take effect from
 * the next read. The parse and format functions convert between time points and UTC text in whole
 * seconds and leave that state alone.
 */
#include "engine/time/time.h"

#include <cstdio>
#include <ctime>

namespace engine {
namespace {
FrameTime g_time;

struct ClockState {
  bool manual = false;
  WallClock::TimePoint now{};
  double fraction = 0.0;  // sub-tick remainder so many small advances add up exactly
  int offset = 0;
};
ClockState g_clock;
}  // namespace

const FrameTime& Time() { return g_time; }
FrameTime& MutableTime() { return g_time; }
void ResetTime() { g_time = FrameTime{}; }

WallClock::TimePoint WallClock::NowUtc() {
  if (g_clock.manual) return g_clock.now;
  return std::chrono::system_clock::now();
}

int WallClock::UtcOffsetSeconds() {
  if (g_clock.manual) return g_clock.offset;
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff);
}

void WallClock::SetManual(TimePoint start, int utcOffsetSeconds) {
  g_clock.manual = true;
  g_clock.now = start;
  g_clock.fraction = 0.0;
  g_clock.offset = utcOffsetSeconds;
}

void WallClock::Advance(double seconds) {
  if (!g_clock.manual) return;
  using namespace std::chrono;
  double ticks = seconds * 1e7 + g_clock.fraction;  // 100 ns ticks
  // The cast drops the part tick, which is carried to the next call: two advances of 2.5 ticks
  // move the clock by 2, then by 3.
  auto whole = static_cast<long long>(ticks);
  g_clock.fraction = ticks - static_cast<double>(whole);
  g_clock.now += duration_cast<system_clock::duration>(duration<long long, std::ratio<1, 10000000>>(whole));
}

// The offset is read only while the clock is manual, and SetManual replaces it.
void WallClock::SetOffset(int utcOffsetSeconds) { g_clock.offset = utcOffsetSeconds; }
void WallClock::UseSystem() { g_clock = ClockState{}; }
bool WallClock::IsManual() { return g_clock.manual; }

bool ParseUtcIso8601(const char* text, WallClock::TimePoint* out) {
  int y, mo, d, h, mi, s;
  char z = 0;
  int n = 0;
  // `%n` isn't counted among the seven conversions; it stores where parsing stopped, so the next
  // test can reject trailing text.
  if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z, &n) != 7) return false;
  if (z != 'Z' || text[n] != '\0') return false;
  // Second 60 is let through for leap seconds and rolls over: 23:59:60 becomes midnight of the
  // next day.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
    return false;
  using namespace std::chrono;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Catches days the month doesn't have, such as 30 February; `out` is untouched on every failure.
  if (!ymd.ok()) return false;
  *out = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
  return true;
}

void FormatUtcIso8601(WallClock::TimePoint t, char* out, int size) {
  using namespace std::chrono;
  // Rounding down keeps times before 1970 right: half a second before the epoch prints as
  // 1969-12-31T23:59:59Z.
  auto secs = floor<seconds>(t);
  auto days = floor<std::chrono::days>(secs);
  year_month_day ymd{days};
  hh_mm_ss hms{secs - days};
  std::snprintf(out, static_cast<size_t>(size), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
}

}  // namespace engine
