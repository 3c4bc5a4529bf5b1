// The one way the platform waits: for one descriptor, a signal or a
// deadline, whichever comes first. The signals the program handles are
// blocked at all other times, so one that comes just before the wait is
// taken by the wait at once instead of at its deadline.
#pragma once

#include <signal.h>

#include <cstdint>
#include <limits>

#include "platform/time/clock.h"

namespace rumo {

enum class WaitResult {
  kReady,     // the descriptor is ready for the events asked
  kHungUp,    // it has hung up, failed or closed; what it still holds may be read
  kSignal,    // a handled signal came and was recorded
  kDeadline,  // nothing came in time
};

inline constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
inline constexpr int kNoDescriptor = -1;

// Waits with whatever acting on a signal their owner does after the wait.
class Waits {
 public:
  // `fd` kNoDescriptor watches nothing; a deadline in the past only looks.
  virtual WaitResult wait_for(int fd, short events, std::int64_t deadline_ns) = 0;

 protected:
  ~Waits() = default;
};

class Waiter final : public Waits {
 public:
  // `open_mask` is the signal mask in force while the wait sleeps: the one
  // that lets the handled signals in.
  Waiter(Clock& clock, const sigset_t& open_mask) : clock_(clock), open_mask_(open_mask) {}

  WaitResult wait_for(int fd, short events, std::int64_t deadline_ns) override;

 private:
  Clock& clock_;
  sigset_t open_mask_;
};

}  // namespace rumo
