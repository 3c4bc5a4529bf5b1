/*
 * Sleeps in ppoll until a watched descriptor, a handled signal, a step of the wall clock or the
 * deadline ends the wait. The open mask is in force only inside ppoll, so that is where blocked
 * signals get in. The loop is in wait; wait_for hands it one descriptor and tells a hang-up apart.
 */
#include "platform/process/waiter.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace rumo {

WaitResult Waiter::wait(std::span<pollfd> watched, std::int64_t deadline_ns) {
  // The clock's own descriptor last, after the caller's.
  std::array<pollfd, kMostWatched + 1> polled{};
  const std::size_t count = std::min(watched.size(), kMostWatched);
  std::copy_n(watched.begin(), count, polled.begin());
  pollfd& steps = polled[count];
  steps = {clock_.wall_steps_fd(), POLLIN, 0};
  while (true) {
    timespec timeout{};
    const timespec* limit = nullptr;
    if (deadline_ns != kNoDeadline) {
      const std::int64_t allowance = clock_.sleep_allowance_ns(deadline_ns);
      timeout = {static_cast<time_t>(allowance / kNsPerSecond), static_cast<long>(allowance % kNsPerSecond)};
      limit = &timeout;
    }
    const int ready = ppoll(polled.data(), count + 1, limit, &open_mask_);
    if (ready < 0) {
      if (errno == EINTR) return WaitResult::kSignal;
      error_ = errno;
      return WaitResult::kFailed;
    }
    if (ready == 0) {
      // A timeout alone does not settle it: unless the clock agrees, the loop sleeps again on a
      // fresh allowance.
      if (clock_.reached(deadline_ns)) return WaitResult::kDeadline;
      continue;
    }
    const bool clock_ready = steps.revents != 0;
    if (clock_ready && clock_.take_wall_step()) {
      wall_stepped_ = true;
      return WaitResult::kSignal;
    }
    // The count includes the clock's entry: 1 with that one ready leaves nothing for the caller, 2
    // means one of its own is ready too.
    if (ready == (clock_ready ? 1 : 0)) continue;
    std::copy_n(polled.begin(), count, watched.begin());
    // A ready descriptor ends ppoll before it lets a pending signal in;
    // look for one, so that input that never stops cannot keep it out.
    const timespec at_once{};
    if (ppoll(nullptr, 0, &at_once, &open_mask_) < 0 && errno == EINTR) return WaitResult::kSignal;
    return WaitResult::kReady;
  }
}

WaitResult Waiter::wait_for(int fd, short events, std::int64_t deadline_ns) {
  pollfd watched = {fd, events, 0};
  const WaitResult result = wait(std::span(&watched, fd == kNoDescriptor ? 0 : 1), deadline_ns);
  // poll reports these unasked, and they win over a POLLIN set beside them.
  if (result == WaitResult::kReady && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return WaitResult::kHungUp;
  }
  return result;
}

}  // namespace rumo
