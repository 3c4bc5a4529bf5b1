// The one way the platform waits: for one descriptor, a signal or a
// deadline, whichever comes first. The signals the program handles are
// blocked at all other times, so one that comes just before the wait is
// taken by the wait at once instead of at its deadline. The wait tells what
// happened; what to do about it is its caller's affair.
#pragma once

#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <limits>
#include <span>

#include "platform/time/clock.h"

namespace rumo {

enum class WaitResult {
  kReady,  // the descriptor is ready for the events asked
  // From wait_for alone: the descriptor has hung up, failed or closed; what
  // it still holds may be read. `wait` reports that as kReady, and the
  // descriptor's `revents` tell which it is.
  kHungUp,
  kSignal,    // a handled signal came, or the wall clock stepped, and was recorded
  kDeadline,  // nothing came in time
  kFailed,    // the wait itself failed; error() says why
};

inline constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
inline constexpr int kNoDescriptor = -1;
inline constexpr std::size_t kMostWatched = 2;

class Waiter {
 public:
  // `open_mask` is the signal mask in force while the wait sleeps: the one
  // that lets the handled signals in.
  Waiter(Clock& clock, const sigset_t& open_mask) : clock_(clock), open_mask_(open_mask) {}

  // `fd` kNoDescriptor watches nothing; a deadline in the past only looks.
  WaitResult wait_for(int fd, short events, std::int64_t deadline_ns);
  // For several descriptors at once, kMostWatched at most; kReady when any
  // is, and its `revents` say what it is ready for. One below 0 is not
  // watched.
  WaitResult wait(std::span<pollfd> watched, std::int64_t deadline_ns);
  // Whether a wait found that the wall clock stepped since the last call.
  bool take_wall_step() {
    if (!wall_stepped_) return false;
    wall_stepped_ = false;
    return true;
  }
  // The errno of the last wait that failed.
  int error() const { return error_; }

 private:
  Clock& clock_;
  sigset_t open_mask_;
  int error_ = 0;
  bool wall_stepped_ = false;
};

}  // namespace rumo
