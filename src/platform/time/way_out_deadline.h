// The way out's one deadline: it starts with the first key or signal that
// ends the program and bounds everything the way out does. It runs on the
// clock passed in, which tests may script; the last writes, which must be
// async-signal-safe, are timed on the real monotonic clock, and get what is
// left of it there.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/time/clock.h"

namespace rumo {

// How long the whole way out may take: waiting for a command it passed the
// signal on to, sending what was drawn, giving the terminal back.
inline constexpr std::int64_t kWayOutNs = kNsPerSecond;
// The part of it kept for what gives the terminal back and the last words,
// after the drawing and the waits have had theirs.
inline constexpr std::int64_t kGiveBackShareNs = 200 * kNsPerMs;

class WayOutDeadline {
 public:
  explicit WayOutDeadline(Clock& clock) : clock_(clock) {}

  // kWayOutNs from now, unless it has begun already.
  void begin() {
    if (begun_) return;
    begun_ = true;
    until_ns_ = clock_.monotonic_ns() + kWayOutNs;
  }
  bool begun() const { return begun_; }
  // The deadline of the drawing and the waits, on the clock passed in.
  std::int64_t waits_until_ns() const { return until_ns_ - kGiveBackShareNs; }
  // What is left of the whole, never below 0.
  std::int64_t left_ns() const { return std::max<std::int64_t>(0, until_ns_ - clock_.monotonic_ns()); }
  // The deadline on the real monotonic clock (monotonic_now_ns).
  std::int64_t real_until_ns() const { return monotonic_now_ns() + left_ns(); }

 private:
  Clock& clock_;
  bool begun_ = false;
  std::int64_t until_ns_ = 0;
};

}  // namespace rumo
