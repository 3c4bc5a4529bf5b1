#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/fd_io.h"

namespace rumo {
namespace {

// How long a program on its way out waits for a terminal that takes no more.
constexpr int kWayOutPatienceMs = 100;

}  // namespace

void write_fully(int fd, std::string_view bytes, WriteWatcher* watcher) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const int error = written < 0 ? errno : EIO;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && watcher != nullptr) {
      watcher->wait_writable(fd);
      continue;
    }
    if (watcher != nullptr) watcher->on_failure(fd, error);
    return;
  }
}

void write_now(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, kWayOutPatienceMs) <= 0) return;
    } else {
      return;
    }
  }
}

}  // namespace rumo
