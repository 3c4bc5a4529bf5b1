#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace rumo {
namespace {

constexpr std::int64_t kMs = 1'000'000;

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
  bool has_output;
  std::int64_t send_at;
  std::int64_t start_at;
};

TEST(PacingSchedule, IdleTicksPairUpAndOutputGoesOutWhenItsTickWasDue) {
  PacingSchedule schedule(100, 10 * kMs);  // 10 ms a tick, one of them early at most
  const std::vector<Step> steps = {
      {0, true, 0, 0},                   // the scene just set up goes out at once
      {1 * kMs, true, 1 * kMs, 10 * kMs},  // a frame: out now, the tick on its turn
      {10 * kMs, false, 10 * kMs, 10 * kMs},   // nothing drawn: begins at once, one period early
      {10 * kMs, false, 10 * kMs, 30 * kMs},   // the one after waits for its turn
      {30 * kMs, false, 30 * kMs, 30 * kMs},   // early again
      {30 * kMs, true, 40 * kMs, 50 * kMs},    // what the early tick drew waits until it was due
      {50 * kMs, true, 50 * kMs, 60 * kMs},
  };
  for (const Step& step : steps) {
    const PaceStep got = schedule.next(step.now, step.has_output);
    EXPECT_EQ(got.send_at, step.send_at) << "at " << step.now;
    EXPECT_EQ(got.start_at, step.start_at) << "at " << step.now;
  }
}

TEST(PacingSchedule, IdleTicksRunAheadAtMostTheirLimit) {
  PacingSchedule schedule(100, 30 * kMs);
  schedule.next(0, true);
  std::vector<std::int64_t> starts;
  for (int i = 0; i < 8; ++i) starts.push_back(schedule.next(starts.empty() ? 0 : starts.back(), false).start_at);
  // Three ticks at once after each wait: never more than 30 ms early.
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 0, 0, 40 * kMs, 40 * kMs, 40 * kMs, 40 * kMs, 80 * kMs}));
}

TEST(PacingSchedule, SlowPacesNeverRunAhead) {
  PacingSchedule schedule(2);  // half a second a tick, more than the limit
  schedule.next(0, true);
  EXPECT_EQ(schedule.next(0, false).start_at, 500 * kMs);
}

TEST(PacingSchedule, RestartEndsRunningAhead) {
  PacingSchedule schedule(100, 10 * kMs);
  schedule.next(0, true);
  schedule.next(1 * kMs, false);  // early
  schedule.restart();
  // Due at once, then on the grid from there; a tick begins early only
  // when the one before it waited for its turn.
  std::vector<std::int64_t> starts;
  for (int i = 0; i < 4; ++i) starts.push_back(schedule.next(5 * kMs, false).start_at);
  EXPECT_EQ(starts, (std::vector<std::int64_t>{5 * kMs, 15 * kMs, 5 * kMs, 35 * kMs}));
}

TEST(PacingSchedule, UnpacedIsAlwaysDueNow) {
  PacingSchedule schedule(0);
  EXPECT_FALSE(schedule.paced());
  EXPECT_EQ(due_times(schedule, {7, 7, 9}), (std::vector<std::int64_t>{7, 7, 9}));
  EXPECT_EQ(schedule.next(11, false).start_at, 11);
}

}  // namespace
}  // namespace rumo
