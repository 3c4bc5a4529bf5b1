// Writing whole byte runs to a file descriptor that may be shared, slow or
// gone.
#pragma once

#include <string_view>

namespace rumo {

// Told what happened during a write; either call may end the program.
class WriteWatcher {
 public:
  // The descriptor, which never blocks, has no room: returns when it may
  // have, or when a signal came and was acted on.
  virtual void wait_writable(int fd) = 0;
  // The write gave up on `fd` with this errno; the rest of its bytes are dropped.
  virtual void on_failure(int fd, int error) = 0;

 protected:
  ~WriteWatcher() = default;
};

// Writes all of `bytes`, carrying on after interruptions and partial writes,
// and waiting through `watcher` when the descriptor would block; without a
// watcher, a blocking descriptor is expected.
void write_fully(int fd, std::string_view bytes, WriteWatcher* watcher);

// Async-signal-safe: writes what it can of `bytes`, waiting for room a short
// while at most, for a program on its way out.
void write_now(int fd, std::string_view bytes);

}  // namespace rumo
