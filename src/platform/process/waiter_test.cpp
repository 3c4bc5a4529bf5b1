#include "platform/process/waiter.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "platform/fakes/scripted_clock.h"

namespace rumo {
namespace {

volatile sig_atomic_t g_came = 0;

// SIGUSR1 blocked and recorded, as the program does with the signals it
// handles; the wait's open mask lets it in.
class BlockedSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    struct sigaction action = {};
    action.sa_handler = [](int) { g_came = 1; };
    sigaction(SIGUSR1, &action, &previous_action_);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, &previous_mask_);
    open_mask_ = previous_mask_;
    sigdelset(&open_mask_, SIGUSR1);
    g_came = 0;
  }
  void TearDown() override {
    sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
    sigaction(SIGUSR1, &previous_action_, nullptr);
  }

  ScriptedClock clock_;
  sigset_t open_mask_;

 private:
  struct sigaction previous_action_ {};
  sigset_t previous_mask_;
};

TEST_F(BlockedSignal, ASignalThatCameBeforeTheWaitEndsItAtOnce) {
  Waiter waiter(clock_, open_mask_);
  const std::int64_t start = clock_.monotonic_ns();
  raise(SIGUSR1);
  EXPECT_EQ(g_came, 0);
  EXPECT_EQ(waiter.wait_for(kNoDescriptor, 0, start + 10 * kNsPerSecond), WaitResult::kSignal);
  EXPECT_EQ(g_came, 1);
  // The scripted clock would have moved on to the deadline had the wait slept.
  EXPECT_EQ(clock_.monotonic_ns(), start);
}

TEST_F(BlockedSignal, InputThatNeverStopsDoesNotKeepASignalOut) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  Waiter waiter(clock_, open_mask_);
  EXPECT_EQ(waiter.wait_for(fds[0], POLLIN, kNoDeadline), WaitResult::kReady);
  raise(SIGUSR1);
  EXPECT_EQ(waiter.wait_for(fds[0], POLLIN, kNoDeadline), WaitResult::kSignal);
  EXPECT_EQ(g_came, 1);
  EXPECT_EQ(waiter.wait_for(fds[0], POLLIN, kNoDeadline), WaitResult::kReady);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(BlockedSignal, TheScriptedClockMovesToTheDeadlineOrToAnEventBeforeIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Waiter waiter(clock_, open_mask_);
  const std::int64_t start = clock_.monotonic_ns();
  EXPECT_EQ(waiter.wait_for(fds[0], POLLIN, start + 20 * kNsPerMs), WaitResult::kDeadline);
  EXPECT_EQ(clock_.monotonic_ns(), start + 20 * kNsPerMs);
  clock_.at(start + 25 * kNsPerMs, [&] { ASSERT_EQ(write(fds[1], "x", 1), 1); });
  EXPECT_EQ(waiter.wait_for(fds[0], POLLIN, start + 40 * kNsPerMs), WaitResult::kReady);
  EXPECT_EQ(clock_.monotonic_ns(), start + 25 * kNsPerMs);
  close(fds[1]);
  // The writer gone: hung up, with the byte still there to read.
  EXPECT_EQ(waiter.wait_for(fds[0], POLLIN, kNoDeadline), WaitResult::kHungUp);
  close(fds[0]);
}

}  // namespace
}  // namespace rumo
