// Every way a signal ends rumo gives the terminal back first: its settings,
// the cursor and the prompt's line below the scene.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>

#include <csignal>
#include <limits>
#include <string>

#include "platform/process/signals.h"
#include "pty_child.h"

namespace rumo::testing {
namespace {

// sigabbrev_np gives null for real-time signals, which are named by their distance from SIGRTMIN
// instead: SIGRTMIN + 3 becomes RTMIN3, without a plus sign, as a test name cannot hold one.
std::string signal_name(int signo) {
  if (const char* abbreviation = sigabbrev_np(signo)) return abbreviation;
  return "RTMIN" + std::to_string(signo - SIGRTMIN);
}

class TerminatingSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminatingSignal, GivesTheTerminalBackAndEndsTheProgramAsItWould) {
  const int signo = GetParam();
  PtyChild child([](RealPlatform& p) {
    p.enable_break_checking();
    p.bios_set_cursor_mode(kAnimationCursorMode);
    echo_keys_until_q(p);
  });
  ASSERT_TRUE(child.read_until("ready"));
  // Without this check the comparison of settings at the end would also pass for a child that had
  // never changed them.
  ASSERT_TRUE(is_raw(child.settings()));
  child.signal(signo);
  const int status = child.wait_exit();
  EXPECT_TRUE(killed_by(status, signo)) << "wait status " << status;
  EXPECT_TRUE(ends_with(child.output(), kWayOut)) << ::testing::PrintToString(child.output());
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

// The cases come from terminating_signals() itself, so a signal added to that list is tested here
// without a change.
INSTANTIATE_TEST_SUITE_P(Every, TerminatingSignal, ::testing::ValuesIn(terminating_signals()),
                         [](const auto& p) { return signal_name(p.param); });

// Deeper than any stack, with a bottom the compiler cannot see to be out of reach.
[[gnu::noinline]] int descend(int depth, int bottom) {
  // Each call takes at least these 512 bytes, so a stack of 8 MiB is used up within 16384 calls,
  // long before depth reaches the largest int. volatile keeps the array from being optimised away.
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == bottom) return 0;
  // The addition after the call keeps this from being a tail call, which could reuse one frame and
  // never fill the stack.
  return descend(depth + 1, bottom) + frame[0];
}

TEST(Exits, AStackOverflowStillGivesTheTerminalBack) {
  PtyChild child([](RealPlatform& p) {
    p.bios_set_cursor_mode(kAnimationCursorMode);
    p.write_stdout("ready");
    p.pace_tick();
    volatile int bottom = std::numeric_limits<int>::max();
    descend(0, bottom);
  });
  // The ordinary stack is full by now, so a handler for this SIGSEGV can run only on an alternate
  // one.
  EXPECT_TRUE(killed_by(child.wait_exit(), SIGSEGV));
  EXPECT_TRUE(ends_with(child.output(), "ready" + kWayOut)) << ::testing::PrintToString(child.output());
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

// A body for a crash planted in its first send: the scene's cursor mode and
// "ready", sent by one tick.
void draw_ready_and_tick(RealPlatform& p) {
  p.bios_set_cursor_mode(kAnimationCursorMode);
  p.write_stdout("ready");
  p.pace_tick();
}

// A crash planted after one step of giving the terminal back: the crash
// handler does the steps that are left, and none twice.
template <GiveBackStep kAfter>
void crash_after(GiveBackStep done) {
  // The step to crash after is a template argument because the seam is handed only the step just
  // done; each instantiation is a plain function.
  if (done == kAfter) std::raise(SIGSEGV);
}

struct CrashCase {
  const char* name;
  GiveBackSeam seam;
};

class CrashWhileGivingBack : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashWhileGivingBack, FinishesTheGiveBackAndWritesNothingTwice) {
  ChildOptions options;
  options.give_back_seam = GetParam().seam;
  PtyChild child(draw_ready_and_tick, options);
  EXPECT_TRUE(killed_by(child.wait_exit(), SIGSEGV));
  EXPECT_TRUE(ends_with(child.output(), "ready" + kWayOut)) << ::testing::PrintToString(child.output());
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

const CrashCase kGiveBackSteps[] = {
    {"AfterThePromptLine", &crash_after<GiveBackStep::kPromptLine>},
    {"AfterTheCursor", &crash_after<GiveBackStep::kCursorShown>},
    {"AfterTheUserScreen", &crash_after<GiveBackStep::kUserScreen>},
    {"AfterTheSettings", &crash_after<GiveBackStep::kSettings>},
};

INSTANTIATE_TEST_SUITE_P(Steps, CrashWhileGivingBack, ::testing::ValuesIn(kGiveBackSteps),
                         [](const auto& p) { return std::string(p.param.name); });

// A crash after the first write to the screen, before the program has
// counted what went: the switch to the alternate screen may be out, so the
// way out undoes it.
TEST(Exits, ACrashBetweenAWriteAndItsCountStillGivesTheTerminalBack) {
  ChildOptions options;
  options.write_seam = [] { std::raise(SIGSEGV); };
  PtyChild child(draw_ready_and_tick, options);
  EXPECT_TRUE(killed_by(child.wait_exit(), SIGSEGV));
  EXPECT_TRUE(ends_with(child.output(), "ready" + kWayOut)) << ::testing::PrintToString(child.output());
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

TEST(Exits, ACpuLimitGivesTheTerminalBackWithoutAnyoneSendingASignal) {
  ChildOptions options;
  options.env["RUMO_TICKS_PER_SECOND"] = "0";
  options.before = [] {
    // The soft limit of one second brings SIGXCPU, which can be caught. The hard limit stays
    // unlimited, as reaching it would bring SIGKILL, which leaves no chance to give anything back.
    const rlimit one_second = {1, RLIM_INFINITY};
    setrlimit(RLIMIT_CPU, &one_second);
  };
  // Unpaced ticks that draw nothing: a second of the processor comes soon.
  PtyChild child(
      [](RealPlatform& p) {
        p.bios_set_cursor_mode(kAnimationCursorMode);
        while (true) p.pace_tick();
      },
      options);
  // The limit counts processor time, not elapsed time, so on a busy machine the signal may take
  // much longer than a second to come.
  EXPECT_TRUE(killed_by(child.wait_exit(std::chrono::seconds(30)), SIGXCPU));
  EXPECT_TRUE(ends_with(child.output(), kWayOut));
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

}  // namespace
}  // namespace rumo::testing
