/*
 * Writes until nothing is left, polling for room when the descriptor would block; any other error
 * ends the loop after telling the watcher, if there is one.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"

namespace rumo {

void write_fully(int fd, std::string_view bytes, WriteWatcher* watcher) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    // A write that returns 0 sets no errno, so it counts as EIO.
    const int error = written < 0 ? errno : EIO;
    if (error == EINTR) {
      if (watcher != nullptr) watcher->on_interrupt();
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno == EINTR && watcher != nullptr) watcher->on_interrupt();
      continue;
    }
    if (watcher != nullptr) watcher->on_failure(fd, error);
    return;
  }
}

}  // namespace rumo
