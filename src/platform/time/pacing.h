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
  // 0 ticks per second: unpaced, every tick is due at once.
  explicit PacingSchedule(std::uint32_t ticks_per_second);

  bool paced() const { return period_ns_ != 0; }
  // The time at which the tick starting `now_ns` is due; moves the schedule
  // on by one period.
  std::int64_t next_due(std::int64_t now_ns);
  // The next step for a tick starting at `now_ns`. What changed the screen
  // goes out when the tick it follows was due, so the screen changes on the
  // grid, and the next tick begins on its turn. A tick that follows one
  // which left the screen as it was may begin at once, when it is due less
  // than `run_ahead_ns` from now: within the current second of the wall
  // clock, the clock fields it reads are the same whenever it runs. Moves
  // the schedule on by one period.
  PaceStep next(std::int64_t now_ns, bool changed_screen, std::int64_t run_ahead_ns);
  // The next tick is due at once and the ones after it count from there.
  void restart() { restart_ = true; }

 private:
  std::int64_t period_ns_;
  std::int64_t due_ns_ = 0;
  bool restart_ = true;
};

}  // namespace rumo
