#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/keys/key_reader.h"

namespace rumo {

KeyReader::KeyReader(int fd) : fd_(fd), terminal_(isatty(fd) != 0) {}

bool KeyReader::read_ready(std::int64_t now_ns) {
  if (!accepting()) return true;
  if (begin_ > 0) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const ssize_t n = read(fd_, bytes_.data() + end_, bytes_.size() - end_);
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    last_arrival_ns_ = now_ns;
    return true;
  }
  if (n == 0) {
    // A terminal in raw mode reads nothing when another reader came first;
    // elsewhere nothing means the end.
    if (!terminal_) at_end_ = true;
  } else if (errno == EIO && terminal_) {
    return false;
  } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    at_end_ = true;
  }
  return true;
}

bool KeyReader::hung_up(std::int64_t now_ns) {
  if (terminal_) return false;
  return read_ready(now_ns);
}

}  // namespace rumo
