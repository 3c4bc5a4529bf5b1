#include "platform/keys/key_reader.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rumo {

KeyReader::KeyReader(int fd) : fd_(fd), terminal_(isatty(fd) != 0) {}

ReadResult KeyReader::read_ready(std::int64_t now_ns, std::size_t most) {
  if (!accepting()) return ReadResult::kRead;
  if (begin_ > 0) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const ssize_t n = read(fd_, bytes_.data() + end_, std::min(most, bytes_.size() - end_));
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    last_arrival_ns_ = now_ns;
    return ReadResult::kRead;
  }
  if (n == 0) {
    // A terminal in raw mode reads nothing when another reader came first;
    // elsewhere nothing means the end.
    if (!terminal_) at_end_ = true;
    return ReadResult::kRead;
  }
  error_ = errno;
  if (error_ == EINTR || error_ == EAGAIN || error_ == EWOULDBLOCK) return ReadResult::kRead;
  if (error_ == EIO && terminal_) {
    // A terminal refuses a read from a group in the background whose
    // SIGTTIN cannot stop it: that is no hang-up.
    const pid_t foreground = tcgetpgrp(fd_);
    if (foreground > 0 && foreground != getpgrp()) return ReadResult::kFailed;
    return ReadResult::kHungUp;
  }
  if (terminal_) return ReadResult::kFailed;
  at_end_ = true;
  return ReadResult::kRead;
}

int KeyReader::unread() const {
  int count = 0;
  return ioctl(fd_, FIONREAD, &count) == 0 ? count : 0;
}

ReadResult KeyReader::hung_up(std::int64_t now_ns, std::size_t most) {
  if (terminal_) return ReadResult::kHungUp;
  return read_ready(now_ns, most);
}

}  // namespace rumo
