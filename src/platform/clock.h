// The clocks: monotonic for pacing, local wall time for the clock line.
#pragma once

#include <time.h>

#include <cstdint>

#include "platform/platform.h"

namespace rumo {

std::int64_t monotonic_now_ns();
// Sleeps until the monotonic clock reaches `deadline_ns`; false when a
// signal interrupted the sleep.
bool sleep_until_ns(std::int64_t deadline_ns);
// Lets the kernel end this process's sleeps up to `slack_ns` late, so that
// it can fold their wake-ups into other timers; 0 puts the default back.
void allow_timer_slack_ns(std::int64_t slack_ns);

// Local wall time. Every call is a reading of its own; the conversion to
// local fields is done once per second, since a tick reads the clock three
// times and sixty ticks share a second.
class LocalClock {
 public:
  void read_date(ClockFields& fields);
  void read_time(ClockFields& fields);

 private:
  const tm& now();

  time_t second_ = -1;
  tm fields_{};
};

}  // namespace rumo
