// Writing byte runs to a file descriptor that may be shared, slow or gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/process/waiter.h"
#include "platform/screen/output_buffer.h"

namespace rumo {

// The most a write to a shared, blocking descriptor takes at once, right
// after the descriptor said it has room: so much a terminal that has room
// for anything takes at once.
inline constexpr std::size_t kBlockingWriteLimit = 256;

// Writes all of `bytes` to a blocking descriptor, carrying on after
// interruptions and partial writes, and waiting for room on one that is not.
// The errno of a failure; 0 when all went.
int write_fully(int fd, std::string_view bytes);

// Async-signal-safe: writes what it can of `bytes` until `until_ns` on the
// real monotonic clock (monotonic_now_ns), for a program on its way out,
// never waiting in a write, each no larger than the room the descriptor
// says it has. What could not be written.
std::string_view write_now(int fd, std::string_view bytes, std::int64_t until_ns);

// Called after each write of a send and before what it wrote is counted,
// where given: for tests, which plant a crash there.
using WriteSeam = void (*)();

enum class SendResult {
  kSent,        // nothing is left
  kInput,       // the input watched meanwhile has something: the rest is kept
  kSignal,      // a handled signal came: it is recorded, the rest is kept
  kDeadline,    // the rest is kept
  kFailed,      // the descriptor refused the bytes; error() says why
  kWaitFailed,  // the wait for room failed; error() says why
};

// Sends buffered bytes to one descriptor, waiting for room through the one
// wait. A descriptor of the program's own is non-blocking: each write takes
// what fits. A shared one stays blocking: each write waits for room first
// and is at most kBlockingWriteLimit bytes.
class DescriptorWriter {
 public:
  DescriptorWriter(int fd, bool nonblocking, Waiter& waiter, WriteSeam seam = nullptr)
      : fd_(fd), nonblocking_(nonblocking), waiter_(waiter), seam_(seam) {}

  int fd() const { return fd_; }
  // While it waits for room, `input_fd` is watched too, unless it is below 0.
  SendResult send(OutputBuffer& out, std::int64_t deadline_ns, int input_fd = kNoDescriptor);
  int error() const { return error_; }

 private:
  // Waits for room; kSent when there is some.
  SendResult wait_for_room(std::int64_t deadline_ns, int input_fd);

  int fd_;
  bool nonblocking_;
  Waiter& waiter_;
  WriteSeam seam_;
  int error_ = 0;
};

}  // namespace rumo
