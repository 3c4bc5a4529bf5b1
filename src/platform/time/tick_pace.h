// The pace of the ticks together with the clock they read: a tick that
// begins ahead of its turn reads the clock as of its turn, and the first
// one after a restart the clock of when it begins.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/time/clock.h"
#include "platform/time/pacing.h"

namespace rumo {

class TickPace {
 public:
  TickPace(std::uint32_t ticks_per_second, Clock& clock) : schedule_(ticks_per_second), local_clock_(clock) {}

  bool paced() const { return schedule_.paced(); }
  LocalClock& local_clock() { return local_clock_; }
  PaceStep next(std::int64_t now_ns, bool changed_screen) { return schedule_.next(now_ns, changed_screen); }
  // The next tick is due at once, and reads the clock of now.
  void restart() {
    schedule_.restart();
    local_clock_.read_ahead(0);
  }
  bool restart_pending() const { return schedule_.restart_pending(); }
  // The next tick begins at `now_ns`: due as `step` says, or, after a
  // restart, at once on the schedule started again.
  void begin_tick(PaceStep step, std::int64_t now_ns) {
    if (schedule_.restart_pending()) step = schedule_.next(now_ns, false);
    local_clock_.read_ahead(paced() ? std::max<std::int64_t>(0, step.due - now_ns) : 0);
  }

 private:
  PacingSchedule schedule_;
  LocalClock local_clock_;
};

}  // namespace rumo
