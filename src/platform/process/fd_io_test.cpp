/*
 * Runs DescriptorWriter against real pipes, with a scripted clock in place of real sleeping. A
 * test fills an OutputBuffer, sends it and compares what the reader got with what is still
 * pending. While a send waits for room, the clock jumps to its deadline or to an earlier event set
 * with `at`, and such an event can empty the pipe in the middle of the send. A one-page pipe makes
 * even small outputs overrun it.
 */
#include "platform/process/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fakes/scripted_clock.h"

namespace rumo {
namespace {

// A pipe whose reading end the test holds; `flags` for pipe2.
class Pipe {
 public:
  // A pipe of one page, or, in packet mode, of the usual sixteen packets.
  explicit Pipe(int flags = 0) {
    if (pipe2(fds_, flags) != 0) throw std::runtime_error("pipe");
    // A packet takes up a whole page of the pipe however short it is, so a packet-mode pipe cut to
    // one page would hold a single packet.
    if ((flags & O_DIRECT) == 0) fcntl(fds_[1], F_SETPIPE_SZ, 4096);
  }
  ~Pipe() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  int reader() const { return fds_[0]; }
  int writer() const { return fds_[1]; }
  void close_reader() {
    close(fds_[0]);
    // Marks the end as closed, so that the destructor does not close a number that may by then
    // belong to another descriptor.
    fds_[0] = -1;
  }
  // Each read, one packet of a packet-mode pipe; nothing when there is none.
  std::vector<std::string> reads() {
    // The writing end is still open, so a blocking read of the emptied pipe would hang instead of
    // ending the loop.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    std::vector<std::string> chunks;
    char chunk[65536];
    for (ssize_t n; (n = read(fds_[0], chunk, sizeof chunk)) > 0;)
      chunks.emplace_back(chunk, static_cast<std::size_t>(n));
    return chunks;
  }

 private:
  int fds_[2];
};

std::string joined(const std::vector<std::string>& chunks) {
  std::string all;
  for (const std::string& c : chunks) all += c;
  return all;
}

// Every wait has a deadline: one with none would sleep for real.
class Writes : public ::testing::Test {
 protected:
  Writes() { sigprocmask(SIG_SETMASK, nullptr, &mask_); }
  ScriptedClock clock_;
  sigset_t mask_;
  Waiter waiter_{clock_, mask_};
};

TEST_F(Writes, AnOwnDescriptorTakesWhatFitsAndWaitsForRoomForTheRest) {
  Pipe pipe;
  fcntl(pipe.writer(), F_SETFL, O_NONBLOCK);
  OutputBuffer out;
  std::string sent;
  for (int i = 0; i < 20000; ++i) sent += static_cast<char>('a' + i % 26);
  out.append(sent);
  std::string received;
  // 20000 bytes are four pages of 4096 and 3616 more, so the pipe must be emptied at least four
  // times; twenty readings leave some to spare.
  for (int ms = 1; ms <= 20; ++ms) {
    clock_.at(clock_.monotonic_ns() + ms * kNsPerMs, [&] { received += joined(pipe.reads()); });
  }
  DescriptorWriter writer(pipe.writer(), true, waiter_);
  EXPECT_EQ(writer.send(out, clock_.monotonic_ns() + kNsPerSecond), SendResult::kSent);
  // The last bytes may have gone in after the last reading that ran.
  received += joined(pipe.reads());
  EXPECT_EQ(received, sent);
}

TEST_F(Writes, AtTheDeadlineTheRestIsKept) {
  Pipe pipe;
  fcntl(pipe.writer(), F_SETFL, O_NONBLOCK);
  OutputBuffer out;
  out.append(std::string(10000, 'x'));
  DescriptorWriter writer(pipe.writer(), true, waiter_);
  const std::int64_t deadline = clock_.monotonic_ns() + 5 * kNsPerMs;
  EXPECT_EQ(writer.send(out, deadline), SendResult::kDeadline);
  EXPECT_EQ(clock_.monotonic_ns(), deadline);
  const std::string received = joined(pipe.reads());
  // Nothing reads during the send: if 4096 bytes went out, 5904 must still be pending.
  EXPECT_EQ(received.size() + out.pending().size(), 10000u);
  EXPECT_FALSE(out.empty());
}

TEST_F(Writes, ASharedDescriptorKeepsItsFlagsAndTakesShortWritesEachAfterItHasRoom) {
  Pipe pipe(O_DIRECT);  // one packet for each write
  // Status flags belong to the open file description, so a change would reach every process that
  // shares it.
  const int flags = fcntl(pipe.writer(), F_GETFL);
  OutputBuffer out;
  out.append(std::string(600, 'y'));
  DescriptorWriter writer(pipe.writer(), false, waiter_);
  EXPECT_EQ(writer.send(out, clock_.monotonic_ns() + kNsPerSecond), SendResult::kSent);
  const std::vector<std::string> reads = pipe.reads();
  std::vector<std::size_t> sizes;
  for (const std::string& r : reads) sizes.push_back(r.size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{256, 256, 88}));
  EXPECT_EQ(fcntl(pipe.writer(), F_GETFL), flags);
}

TEST_F(Writes, ARefusedWriteSaysWhy) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  // With the default disposition the first write would kill the test process before EPIPE could be
  // seen.
  sigaction(SIGPIPE, &ignore, &previous);
  for (const bool nonblocking : {true, false}) {
    Pipe pipe;
    pipe.close_reader();
    OutputBuffer out;
    out.append("gone");
    DescriptorWriter writer(pipe.writer(), nonblocking, waiter_);
    EXPECT_EQ(writer.send(out, clock_.monotonic_ns() + kNsPerSecond), SendResult::kFailed) << nonblocking;
    EXPECT_EQ(writer.error(), EPIPE) << nonblocking;
    // A failed send leaves the bytes in the buffer; dropping them is up to the caller, as
    // RealPlatform::send does.
    EXPECT_EQ(out.pending(), "gone");
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace rumo
