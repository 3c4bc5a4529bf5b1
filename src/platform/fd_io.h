// Writing whole byte runs to a file descriptor that may be shared, slow or
// gone.
#pragma once

#include <string_view>

namespace rumo {

// Told what happened during a write; either call may end the program.
class WriteWatcher {
 public:
  virtual void on_interrupt() = 0;
  // The write gave up on `fd` with this errno; the rest of its bytes are dropped.
  virtual void on_failure(int fd, int error) = 0;

 protected:
  ~WriteWatcher() = default;
};

// Writes all of `bytes`, carrying on after interruptions and partial writes,
// and waiting when the descriptor would block.
void write_fully(int fd, std::string_view bytes, WriteWatcher* watcher);

}  // namespace rumo
