#include "platform/time/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace rumo {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMs;

// The due time of each tick started at the given times.
std::vector<std::int64_t> due_times(PacingSchedule& schedule, const std::vector<std::int64_t>& starts) {
  std::vector<std::int64_t> due;
  for (std::int64_t now : starts) due.push_back(schedule.next_due(now));
  return due;
}

TEST(PacingSchedule, OnePeriodPerTickFromTheFirst) {
  PacingSchedule schedule(100);  // 10 ms
  // Ticks that start early wait for their turn; one that starts late is due
  // at once and the next ones keep the grid.
  EXPECT_EQ(due_times(schedule, {5 * kMs, 6 * kMs, 7 * kMs, 31 * kMs, 36 * kMs}),
            (std::vector<std::int64_t>{5 * kMs, 15 * kMs, 25 * kMs, 35 * kMs, 45 * kMs}));
}

TEST(PacingSchedule, FarBehindStartsAgainFromNow) {
  PacingSchedule schedule(100);
  // Two periods behind still catches up; more than two does not burst.
  EXPECT_EQ(due_times(schedule, {0, 30 * kMs, 31 * kMs, 500 * kMs, 501 * kMs}),
            (std::vector<std::int64_t>{0, 10 * kMs, 20 * kMs, 500 * kMs, 510 * kMs}));
  PacingSchedule half_a_period_more(100);
  EXPECT_EQ(due_times(half_a_period_more, {0, 35 * kMs, 36 * kMs}), (std::vector<std::int64_t>{0, 35 * kMs, 45 * kMs}));
}

TEST(PacingSchedule, RestartMakesTheNextTickDueAtOnce) {
  PacingSchedule schedule(60);
  schedule.next_due(0);
  schedule.next_due(1);
  schedule.restart();
  EXPECT_EQ(schedule.next_due(2 * kMs), 2 * kMs);
  EXPECT_EQ(schedule.next_due(3 * kMs), 2 * kMs + 16'666'666);
}

struct Step {
  std::int64_t now;
  bool changed_screen;
  std::int64_t send_at;
  std::int64_t start_at;
  std::int64_t due;
};

TEST(PacingSchedule, ChangesGoOutWhenTheirTickWasDueAndTicksBeginAtOnce) {
  PacingSchedule schedule(100);  // 10 ms a tick
  const std::vector<Step> steps = {
      {0, true, 0, 0, 0},                             // the scene just set up goes out at once
      {1 * kMs, true, 1 * kMs, 1 * kMs, 10 * kMs},    // what the first tick drew: out now, as it is late
      {1 * kMs, false, 1 * kMs, 1 * kMs, 20 * kMs},   // nothing changed: the next begins at once
      {1 * kMs, true, 20 * kMs, 20 * kMs, 30 * kMs},  // what the early tick drew waits until it was due
      {20 * kMs, false, 20 * kMs, 20 * kMs, 40 * kMs},
  };
  for (const Step& step : steps) {
    const PaceStep got = schedule.next(step.now, step.changed_screen);
    EXPECT_EQ(got.send_at, step.send_at) << "at " << step.now;
    EXPECT_EQ(got.start_at, step.start_at) << "at " << step.now;
    EXPECT_EQ(got.due, step.due) << "at " << step.now;
  }
}

TEST(PacingSchedule, NoTickBeginsFurtherAheadOfItsTurnThanTheLimit) {
  PacingSchedule schedule(1);  // a second a tick
  std::vector<std::int64_t> starts;
  for (int i = 0; i < 13; ++i) starts.push_back(schedule.next(0, false).start_at);
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSecond, 2 * kSecond}));
  EXPECT_EQ(kRunAheadNs, 10 * kSecond);
}

TEST(PacingSchedule, RestartEndsRunningAhead) {
  PacingSchedule schedule(100);
  schedule.next(0, true);
  schedule.next(1 * kMs, false);  // early
  schedule.restart();
  std::vector<std::int64_t> due;
  for (int i = 0; i < 3; ++i) due.push_back(schedule.next_due(5 * kMs));
  EXPECT_EQ(due, (std::vector<std::int64_t>{5 * kMs, 15 * kMs, 25 * kMs}));
}

TEST(PacingSchedule, UnpacedIsAlwaysDueNow) {
  PacingSchedule schedule(0);
  EXPECT_FALSE(schedule.paced());
  EXPECT_EQ(due_times(schedule, {7, 7, 9}), (std::vector<std::int64_t>{7, 7, 9}));
  EXPECT_EQ(schedule.next(11, false).start_at, 11);
}

}  // namespace
}  // namespace rumo
