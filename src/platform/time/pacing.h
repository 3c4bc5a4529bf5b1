// The schedule of the ticks: one fixed period each on a monotonic clock,
// started again from now when it has fallen far behind.
#pragma once

#include <cstdint>

namespace rumo {

// When a tick sends out what the tick before it left drawn, when it begins
// itself, and when it is due: a tick that begins early reads the clock as
// of then, so that it draws what it would have drawn on time.
struct PaceStep {
  std::int64_t send_at;
  std::int64_t start_at;
  std::int64_t due;
};

// How far ahead of its turn a tick may begin: well past the longest wait of
// the choreography, so that a wait whose ticks change nothing on the screen
// costs no wake-up, and short enough that a window too small to show any
// change still sleeps.
inline constexpr std::int64_t kRunAheadNs = 10'000'000'000;
// How long ticks may follow one another, unpaced or behind their turns,
// without a look at the keyboard, where no sleep looks at it.
inline constexpr std::int64_t kKeyLookIntervalNs = 1'000'000;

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
  // grid; the next tick then begins at once, up to kRunAheadNs before its
  // turn, and what it draws waits for that turn in its own next step. So
  // ticks that change nothing cost no sleep. Moves the schedule on by one
  // period.
  PaceStep next(std::int64_t now_ns, bool changed_screen);

  // The next tick is due at once and the ones after it count from there.
  void restart() { restart_ = true; }
  // A restart has not been taken up by next() yet.
  bool restart_pending() const { return restart_; }

 private:
  std::int64_t period_ns_;
  std::int64_t due_ns_ = 0;
  bool restart_ = true;
};

}  // namespace rumo
