#include "platform/process/fd_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace rumo {
namespace {

// Async-signal-safe: the most a write to `fd` may ask once poll has said it
// has room, so that the write does not wait: all of it where a write never
// waits (a descriptor that does not block, a file); a pipe's atomic size on
// a pipe, which says so only with a page free; on a terminal whose driver
// holds nothing unsent, so much as any terminal then takes at once; else a
// byte.
std::size_t most_without_waiting(int fd, std::size_t wanted) {
  const int flags = fcntl(fd, F_GETFL);
  struct stat status {};
  const bool known = fstat(fd, &status) == 0;
  if ((flags >= 0 && (flags & O_NONBLOCK) != 0) || (known && S_ISREG(status.st_mode))) return wanted;
  if (known && S_ISFIFO(status.st_mode)) return std::min<std::size_t>(wanted, PIPE_BUF);
  int unsent = 0;
  if (isatty(fd) && ioctl(fd, TIOCOUTQ, &unsent) == 0 && unsent == 0) return std::min(wanted, kBlockingWriteLimit);
  return 1;
}

}  // namespace

int write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    // A write that returns 0 sets no errno; a stale EINTR there would repeat the loop.
    const int error = written == 0 ? EIO : errno;
    if (error == EINTR) continue;
    // Left non-blocking by whoever shares it.
    if (error == EAGAIN || error == EWOULDBLOCK) {
      pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    return error;
  }
  return 0;
}

std::string_view write_now(int fd, std::string_view bytes, std::int64_t until_ns) {
  while (!bytes.empty()) {
    pollfd p = {fd, POLLOUT, 0};
    const std::int64_t left_ms = std::max<std::int64_t>(0, until_ns - monotonic_now_ns()) / kNsPerMs;
    const int ready = poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left_ms, INT32_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLOUT) == 0) break;
    // A shared, blocking descriptor may have room for less than a write
    // asks, which would then wait past the deadline.
    const ssize_t written = ::write(fd, bytes.data(), most_without_waiting(fd, bytes.size()));
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      break;
    }
  }
  return bytes;
}

SendResult DescriptorWriter::send(OutputBuffer& out, std::int64_t deadline_ns, int input_fd) {
  while (!out.empty()) {
    if (!nonblocking_) {
      if (const SendResult room = wait_for_room(deadline_ns, input_fd); room != SendResult::kSent) return room;
    }
    const std::string_view bytes = out.pending();
    const std::size_t size = nonblocking_ ? bytes.size() : std::min(bytes.size(), kBlockingWriteLimit);
    out.hand_over(size);
    const ssize_t written = ::write(fd_, bytes.data(), size);
    const int error = written > 0 ? 0 : written == 0 ? EIO : errno;
    if (seam_ != nullptr) seam_();
    out.consume(written > 0 ? static_cast<std::size_t>(written) : 0);
    if (written > 0) continue;
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) {
      error_ = error;
      return SendResult::kFailed;
    }
    if (const SendResult room = wait_for_room(deadline_ns, input_fd); room != SendResult::kSent) return room;
  }
  return SendResult::kSent;
}

SendResult DescriptorWriter::wait_for_room(std::int64_t deadline_ns, int input_fd) {
  pollfd watched[] = {{fd_, POLLOUT, 0}, {input_fd, POLLIN, 0}};
  const WaitResult result = waiter_.wait(watched, deadline_ns);
  // A descriptor that has hung up is ready, and has room too: the write then
  // says what is wrong.
  if (result == WaitResult::kReady) return watched[0].revents != 0 ? SendResult::kSent : SendResult::kInput;
  if (result == WaitResult::kSignal) return SendResult::kSignal;
  if (result == WaitResult::kDeadline) return SendResult::kDeadline;
  error_ = waiter_.error();
  return SendResult::kWaitFailed;
}

}  // namespace rumo
