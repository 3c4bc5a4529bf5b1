// The local date and time of wall-clock moments, in UTC, on the scripted
// clock. Each case runs in a process of its own, so setting TZ here touches
// no other test.
#include "platform/time/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "platform/fakes/scripted_clock.h"

namespace rumo {
namespace {

class LocalTime : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// year/month/day, weekday (1 = Sunday), hour:minute:second.
std::string read(LocalClock& local) {
  ClockFields f;
  local.read_date(f);
  local.read_time(f);
  char text[64];
  snprintf(
      text, sizeof text, "%u/%u/%u %u %02u:%02u:%02u", f.year, f.month, f.day, f.weekday, f.hour, f.minute, f.second);
  return text;
}

TEST_F(LocalTime, DatesFromBefore1970To9999) {
  struct Case {
    WallTime wall;
    const char* fields;
  };
  const Case cases[] = {
      {{-2'147'483'649, 0}, "1901/12/13 6 20:45:51"},  // a second before 32 bits of seconds reach
      {{-1, 0}, "1969/12/31 4 23:59:59"},
      {{-1, 500'000'000}, "1969/12/31 4 23:59:59"},
      {{0, 0}, "1970/1/1 5 00:00:00"},
      {ScriptedClock::kDefaultWall, "2026/12/21 2 10:07:30"},
      {{2'147'483'648, 0}, "2038/1/19 3 03:14:08"},  // past 32 bits of seconds
      // The last nanosecond that 64 bits of nanoseconds hold, and past it.
      {{9'223'372'036, 854'775'807}, "2262/4/11 6 23:47:16"},
      {{9'223'372'037, 0}, "2262/4/11 6 23:47:17"},
      {{9'223'372'800, 0}, "2262/4/12 7 00:00:00"},
      {{253'402'300'799, 999'999'999}, "9999/12/31 6 23:59:59"},
  };
  for (const Case& c : cases) {
    ScriptedClock clock(c.wall);
    LocalClock local(clock);
    EXPECT_EQ(read(local), c.fields) << c.wall.seconds << " s " << c.wall.ns << " ns";
  }
}

TEST_F(LocalTime, EachReadingInANewSecondIsConvertedAgainAcrossTheEpoch) {
  ScriptedClock clock({-1, 750'000'000});
  LocalClock local(clock);
  EXPECT_EQ(read(local), "1969/12/31 4 23:59:59");
  clock.reached(clock.monotonic_ns() + kNsPerSecond / 4 - 1);
  EXPECT_EQ(read(local), "1969/12/31 4 23:59:59");
  clock.reached(clock.monotonic_ns() + 1);
  EXPECT_EQ(read(local), "1970/1/1 5 00:00:00");
}

TEST(WallTime, NanosecondsOutsideASecondMoveTheSeconds) {
  struct Case {
    std::int64_t seconds, ns;
    WallTime normalized;
  };
  const Case cases[] = {
      {5, 0, {5, 0}},
      {5, 999'999'999, {5, 999'999'999}},
      {5, 1'000'000'000, {6, 0}},
      {5, 2'500'000'000, {7, 500'000'000}},
      {5, -1, {4, 999'999'999}},
      {0, -1'000'000'000, {-1, 0}},
      {0, -1'250'000'000, {-2, 750'000'000}},
  };
  for (const Case& c : cases) {
    const WallTime got = WallTime::normalized(c.seconds, c.ns);
    EXPECT_EQ(got.seconds, c.normalized.seconds) << c.seconds << " s " << c.ns << " ns";
    EXPECT_EQ(got.ns, c.normalized.ns) << c.seconds << " s " << c.ns << " ns";
  }
}

}  // namespace
}  // namespace rumo
