// Time, passed in: the monotonic clock that paces the ticks and times keys,
// and the wall clock the clock line shows.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "platform/time/wall_clock_steps.h"

namespace rumo {

inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;
inline constexpr std::int64_t kNsPerMs = 1'000'000;

// A moment of the wall clock: whole seconds since the epoch, negative before
// it, and the nanoseconds into that second, always 0 to 999'999'999. Kept
// apart, since nanoseconds since the epoch run out of 64 bits in 2262.
struct WallTime {
  // `seconds` and `ns` of any sign: `ns` beyond a second or below zero moves
  // the seconds, as floor division does.
  static WallTime normalized(std::int64_t seconds, std::int64_t ns);

  std::int64_t seconds = 0;
  std::int64_t ns = 0;
};

// Async-signal-safe: the real CLOCK_MONOTONIC, which a Clock may be
// scripted apart from.
std::int64_t monotonic_now_ns();

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t monotonic_ns() = 0;
  virtual WallTime wall_time() = 0;
  // How long a wait for `deadline_ns` may sleep, when nothing comes first.
  virtual std::int64_t sleep_allowance_ns(std::int64_t deadline_ns) = 0;
  // Called when a wait for `deadline_ns` has slept its allowance without
  // anything coming: whether the deadline has been reached. A scripted clock
  // moves itself on first, instead of letting the wait sleep.
  virtual bool reached(std::int64_t deadline_ns) = 0;
  // A descriptor that a wait watches, readable once the wall clock has
  // stepped against the monotonic one (set, or moved on by a resume from
  // suspend); below 0 for none.
  virtual int wall_steps_fd() { return -1; }
  // Called when that descriptor is readable: whether the wall clock has
  // stepped since the last call.
  virtual bool take_wall_step() { return false; }
};

class RealClock final : public Clock {
 public:
  std::int64_t monotonic_ns() override;
  WallTime wall_time() override;
  std::int64_t sleep_allowance_ns(std::int64_t deadline_ns) override;
  bool reached(std::int64_t deadline_ns) override { return monotonic_ns() >= deadline_ns; }
  int wall_steps_fd() override { return steps_.fd(); }
  bool take_wall_step() override { return steps_.take(); }

 private:
  WallClockSteps steps_;
};

// Lets the kernel end this process's sleeps up to `slack_ns` late, so that
// it can fold their wake-ups into other timers; 0 puts the default back.
void allow_timer_slack_ns(std::int64_t slack_ns);

// Local wall time from a clock. Every call is a reading of its own; the
// conversion to local fields is done once per second, since a tick reads the
// clock three times and sixty ticks share a second.
class LocalClock {
 public:
  explicit LocalClock(Clock& clock) : clock_(clock) {}
  void read_date(ClockFields& fields);
  void read_time(ClockFields& fields);
  // From now on, readings are of the time `ahead_ns` later than the clock
  // says: that of a tick due then.
  void read_ahead(std::int64_t ahead_ns) { ahead_ns_ = ahead_ns; }

 private:
  const tm& now();

  Clock& clock_;
  std::int64_t ahead_ns_ = 0;
  std::optional<time_t> second_;
  tm fields_{};
};

}  // namespace rumo
