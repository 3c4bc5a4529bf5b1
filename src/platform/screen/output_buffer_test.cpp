#include "platform/screen/output_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace rumo {
namespace {

struct RecordingWatcher : WriteWatcher {
  void wait_writable(int) override {}
  void on_failure(int fd, int error) override { failures.push_back({fd, error}); }
  std::vector<std::pair<int, int>> failures;
};

std::string read_all(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
  return bytes;
}

TEST(OutputBuffer, AnEmptyBufferMakesNoWrite) {
  // Any write to a closed descriptor would be reported.
  RecordingWatcher watcher;
  OutputBuffer out(-1, &watcher);
  out.flush();
  out.append("");
  out.flush();
  EXPECT_TRUE(watcher.failures.empty());
  out.append("x");
  EXPECT_TRUE(watcher.failures.empty());
  out.flush();
  EXPECT_EQ(watcher.failures, (std::vector<std::pair<int, int>>{{-1, EBADF}}));
  out.flush();
  EXPECT_EQ(watcher.failures.size(), 1u);
}

TEST(OutputBuffer, KeepsCallOrderAcrossFullBuffersAndLongRuns) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  std::string expected;
  {
    OutputBuffer out(fds[1], nullptr);
    const std::string small(1000, 'a');
    const std::string large(OutputBuffer::kCapacity + 10, 'b');
    for (const std::string* piece : {&small, &large, &small}) {
      out.append(*piece);
      expected += *piece;
    }
    // Enough small pieces to fill the buffer more than once.
    for (int i = 0; i < 40; ++i) {
      const std::string piece = std::to_string(i) + std::string(997, 'c');
      out.append(piece);
      expected += piece;
    }
    out.flush();
  }
  close(fds[1]);
  EXPECT_EQ(read_all(fds[0]), expected);
  close(fds[0]);
}

}  // namespace
}  // namespace rumo
