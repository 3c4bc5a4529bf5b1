#include "platform/time/wall_clock_steps.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace rumo {
namespace {

// Above standard input, output and error, which may be closed: what
// the program writes to one of them must not reach the timer.
constexpr int kFirstOwnDescriptor = 3;

}  // namespace

WallClockSteps::~WallClockSteps() {
  if (fd_ >= 0) close(fd_);
}

int WallClockSteps::fd() {
  if (opened_) return fd_;
  opened_ = true;
  fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ >= 0 && fd_ < kFirstOwnDescriptor) {
    const int moved = fcntl(fd_, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
    close(fd_);
    fd_ = moved;
  }
  arm();
  return fd_;
}

// At the end of time, so that only a step makes it readable.
void WallClockSteps::arm() {
  if (fd_ < 0) return;
  itimerspec never{};
  never.it_value.tv_sec = std::numeric_limits<time_t>::max();
  if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool WallClockSteps::take() {
  if (fd_ < 0) return false;
  std::uint64_t expirations = 0;
  if (read(fd_, &expirations, sizeof expirations) >= 0 || errno != ECANCELED) return false;
  arm();
  return true;
}

}  // namespace rumo
