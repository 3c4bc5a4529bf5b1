/*
 * Fills a fixed buffer by one poll and one read per call, and sorts what went wrong into a hung-up
 * terminal (false) or an ended input (at_end_).
 */
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/key_reader.h"

namespace rumo {

KeyReader::KeyReader(int fd) : fd_(fd), terminal_(isatty(fd) != 0) {}

bool KeyReader::fill(std::int64_t deadline_ns) {
  if (at_end_) return true;
  if (begin_ > 0) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Reading into no room would return 0, which below counts as the end of a pipe or file.
  if (end_ == bytes_.size()) return true;
  pollfd p = {fd_, POLLIN, 0};
  // A deadline already past becomes a zero timeout: one look without waiting. 1.5 s left becomes 1
  // s and 500,000,000 ns.
  const std::int64_t left_ns = std::max<std::int64_t>(0, deadline_ns - monotonic_now_ns());
  const timespec timeout = {static_cast<time_t>(left_ns / 1'000'000'000), static_cast<long>(left_ns % 1'000'000'000)};
  if (ppoll(&p, 1, &timeout, nullptr) <= 0) return true;
  if (p.revents & POLLNVAL) {
    at_end_ = true;
    return true;
  }
  if (!(p.revents & POLLIN)) {
    // Hang-up or error with nothing left to read.
    if (terminal_) return false;
    at_end_ = true;
    return true;
  }
  const ssize_t n = read(fd_, bytes_.data() + end_, bytes_.size() - end_);
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    last_arrival_ns_ = monotonic_now_ns();
  } else if (n == 0) {
    // A terminal in raw mode reads nothing when nothing is there; elsewhere
    // nothing means the end.
    if (!terminal_) at_end_ = true;
  } else if (errno == EIO && terminal_) {
    return false;
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    at_end_ = true;
  }
  return true;
}

}  // namespace rumo
