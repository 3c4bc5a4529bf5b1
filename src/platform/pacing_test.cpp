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

TEST(PacingSchedule, UnpacedIsAlwaysDueNow) {
  PacingSchedule schedule(0);
  EXPECT_FALSE(schedule.paced());
  EXPECT_EQ(due_times(schedule, {7, 7, 9}), (std::vector<std::int64_t>{7, 7, 9}));
}

}  // namespace
}  // namespace rumo
