// The schedule of the ticks: one fixed period each on a monotonic clock,
// started again from now when it has fallen far behind.
#pragma once

#include <cstdint>

namespace rumo {

class PacingSchedule {
 public:
  // 0 ticks per second: unpaced, every tick is due at once.
  explicit PacingSchedule(std::uint32_t ticks_per_second);

  bool paced() const { return period_ns_ != 0; }
  // The time at which the tick starting `now_ns` is due; moves the schedule
  // on by one period.
  std::int64_t next_due(std::int64_t now_ns);
  // The next tick is due at once and the ones after it count from there.
  void restart() { restart_ = true; }

 private:
  std::int64_t period_ns_;
  std::int64_t due_ns_ = 0;
  bool restart_ = true;
};

}  // namespace rumo
