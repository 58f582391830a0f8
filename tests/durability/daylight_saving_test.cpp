// A save made before a daylight-saving change and loaded after it: the farm measures the time the
// game was closed between UTC instants, so the eggs ripen by the real time that passed, not by
// what the wall clock's hands did. Runs in Berlin whatever the machine's zone.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/time/time.h"
#include "game/farm/animal_save_system.h"

namespace {

using namespace std::chrono;
using Clock = engine::WallClock;

class BerlinTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) old_tz_ = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", old_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    Clock::UseSystem();
  }
  // The zone's offset from UTC at `t`, as the game's clock would report it then.
  static int OffsetAt(Clock::TimePoint t) {
    const std::time_t seconds = system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    return static_cast<int>(local.tm_gmtoff);
  }

  bool had_tz_ = false;
  std::string old_tz_;
};

TEST_F(BerlinTime, EggsRipenByTheRealTimeAcrossAClockChange) {
  struct Case {
    const char* name;
    Clock::TimePoint saved;
    Clock::TimePoint loaded;
    int offset_saved;
    int offset_loaded;
  };
  // 2024-03-31 01:00 UTC the clocks go from 02:00 to 03:00; 2024-10-27 01:00 UTC from 03:00 to 02:00.
  const Case cases[] = {
      {"spring forward", sys_days(year(2024) / 3 / 31) + minutes(30), sys_days(year(2024) / 3 / 31) + minutes(90),
       3600, 7200},
      {"fall back", sys_days(year(2024) / 10 / 27) + minutes(30), sys_days(year(2024) / 10 / 27) + minutes(90),
       7200, 3600},
      {"closed over the whole summer", sys_days(year(2024) / 3 / 1) + hours(12),
       sys_days(year(2024) / 11 / 1) + hours(12), 3600, 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(OffsetAt(c.saved), c.offset_saved) << "the zone data does not know Berlin";
    ASSERT_EQ(OffsetAt(c.loaded), c.offset_loaded);
    Clock::SetManual(c.saved, OffsetAt(c.saved));
    const std::string stored = std::to_string(game::AnimalSaveSystem::EncodeTime(Clock::NowUtc()));
    Clock::SetManual(c.loaded, OffsetAt(c.loaded));
    const auto elapsed = game::AnimalSaveSystem::ElapsedSeconds(stored, Clock::NowUtc(), Clock::UtcOffsetSeconds());
    ASSERT_TRUE(elapsed);
    EXPECT_EQ(*elapsed, duration<double>(c.loaded - c.saved).count());
  }
}

}  // namespace
