#include "platform/process/waiter.h"

#include <cerrno>

namespace rumo {

WaitResult Waiter::wait(std::span<pollfd> watched, std::int64_t deadline_ns) {
  while (true) {
    timespec timeout{};
    const timespec* limit = nullptr;
    if (deadline_ns != kNoDeadline) {
      const std::int64_t allowance = clock_.sleep_allowance_ns(deadline_ns);
      timeout = {static_cast<time_t>(allowance / kNsPerSecond), static_cast<long>(allowance % kNsPerSecond)};
      limit = &timeout;
    }
    const int ready = ppoll(watched.data(), watched.size(), limit, &open_mask_);
    if (ready > 0) {
      // A ready descriptor ends ppoll before it lets a pending signal in;
      // look for one, so that input that never stops cannot keep it out.
      const timespec at_once{};
      if (ppoll(nullptr, 0, &at_once, &open_mask_) < 0 && errno == EINTR) return WaitResult::kSignal;
      return WaitResult::kReady;
    }
    if (ready < 0) {
      if (errno == EINTR) return WaitResult::kSignal;
      error_ = errno;
      return WaitResult::kFailed;
    }
    if (clock_.reached(deadline_ns)) return WaitResult::kDeadline;
  }
}

WaitResult Waiter::wait_for(int fd, short events, std::int64_t deadline_ns) {
  pollfd watched = {fd, events, 0};
  const WaitResult result = wait(std::span(&watched, fd == kNoDescriptor ? 0 : 1), deadline_ns);
  if (result == WaitResult::kReady && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return WaitResult::kHungUp;
  }
  return result;
}

}  // namespace rumo
