// The schedule of the ticks: one fixed period each on a monotonic clock,
// started again from now when it has fallen far behind.
#pragma once

#include <cstdint>

namespace rumo {

// When a tick sends out what the tick before it left drawn, and when it
// begins itself.
struct PaceStep {
  std::int64_t send_at;
  std::int64_t start_at;
};

class PacingSchedule {
 public:
  // 0 ticks per second: unpaced, every tick is due at once. A tick that
  // has nothing to send may begin up to `max_early_ns` before it is due.
  explicit PacingSchedule(std::uint32_t ticks_per_second, std::int64_t max_early_ns = 50'000'000);

  bool paced() const { return period_ns_ != 0; }
  // The time at which the tick starting `now_ns` is due; moves the schedule
  // on by one period.
  std::int64_t next_due(std::int64_t now_ns);
  // The next step for a tick starting at `now_ns`. What was drawn goes out
  // when the tick it follows was due, so the screen changes on the grid. A
  // tick that follows one which drew nothing may begin at once, early by
  // at most max_early_ns, so that the idle ticks of a held frame wake the
  // process together; only their clock readings come that much early.
  // Moves the schedule on by one period.
  PaceStep next(std::int64_t now_ns, bool has_output);
  // The next tick is due at once and the ones after it count from there.
  void restart() { restart_ = true; }

 private:
  std::int64_t period_ns_;
  std::int64_t due_ns_ = 0;
  bool restart_ = true;
  std::int64_t max_early_ticks_;
  std::int64_t early_ticks_ = 0;  // how many ticks in a row began before they were due
};

}  // namespace rumo
