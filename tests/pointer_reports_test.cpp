// rumo -m: the terminal is asked for the pointer's reports as rumo takes it,
// each report is a key, and no pointer mode is left on after any way out,
// nor while another program has the terminal. Without -m nothing of it is
// written, and a report typed is read as the keys it always was.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fakes/terminal_model.h"
#include "platform/keys/key_parser.h"
#include "platform/process/signals.h"
#include "platform/screen/escape_sequences.h"
#include "pty_child.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

const std::vector<std::string> kMouse = {"--mouse"};
const std::string kTakeWithPointer = std::string(kTakeBytes) + std::string(kPointerReportsOn);
// What ends the pointer's reports wherever rumo can wait: they are undone,
// and the terminal is asked where its cursor is, so that what it reported
// before it took that in is taken out up to the answer.
const std::string kPointerEnd = std::string(kPointerReportsOff) + std::string(kCursorReportRequest);
// The way out of rumo -m; a crash's, a crash signal sent from outside too,
// cannot wait, and undoes the reports with the user's screen.
const std::string kPointerWayOut = kPointerEnd + kWayOut;
const std::string kCrashPointerWayOut = std::string(kBelowScene) + std::string(kShowCursor) +
                                        std::string(kPointerReportsOff) + std::string(kAlternateScreenOff);

// Every mode by which a terminal reports the pointer.
constexpr int kPointerModes[] = {9, 1000, 1001, 1002, 1003, 1005, 1006, 1015};

// The pointer modes left on in a terminal that got `output`.
std::vector<int> pointer_modes_on(std::string_view output) {
  TerminalModel terminal(25, 80);
  terminal.write(output);
  std::vector<int> on;
  for (const int mode : kPointerModes) {
    if (terminal.mode_on(mode)) on.push_back(mode);
  }
  return on;
}

ChildOptions with_mouse() {
  ChildOptions options;
  options.args = kMouse;
  return options;
}

void checks_breaks_and_echoes_keys(RealPlatform& p) {
  p.enable_break_checking();
  p.bios_set_cursor_mode(kAnimationCursorMode);
  echo_keys_until_q(p);
}

class PointerAfterASignal : public ::testing::TestWithParam<int> {};

TEST_P(PointerAfterASignal, NoPointerModeIsLeftOn) {
  const int signo = GetParam();
  PtyChild child(checks_breaks_and_echoes_keys, with_mouse());
  ASSERT_TRUE(child.read_until("ready"));
  child.signal(signo);
  EXPECT_TRUE(killed_by(child.wait_exit(), signo));
  const std::string& out = child.output();
  EXPECT_TRUE(out.starts_with(kTakeWithPointer)) << ::testing::PrintToString(out);
  EXPECT_TRUE(ends_with(out, is_crash_signal(signo) ? kCrashPointerWayOut : kPointerWayOut))
      << ::testing::PrintToString(out);
  EXPECT_EQ(pointer_modes_on(out), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Every, PointerAfterASignal, ::testing::ValuesIn(terminating_signals()), [](const auto& p) {
  const char* name = sigabbrev_np(p.param);
  return name != nullptr ? std::string(name) : "RTMIN" + std::to_string(p.param - SIGRTMIN);
});

TEST(Pointer, NoPointerModeIsLeftOnAfterACrash) {
  PtyChild child(
      [](RealPlatform& p) {
        p.bios_set_cursor_mode(kAnimationCursorMode);
        p.write_stdout("ready");
        p.pace_tick();
        std::raise(SIGSEGV);
      },
      with_mouse());
  EXPECT_TRUE(killed_by(child.wait_exit(), SIGSEGV));
  EXPECT_TRUE(ends_with(child.output(), "ready" + kCrashPointerWayOut)) << ::testing::PrintToString(child.output());
  EXPECT_EQ(pointer_modes_on(child.output()), std::vector<int>{});
}

// The terminal reports the pointer until it has taken in the end, and
// answers after those reports: none is a key once rumo goes on, as none
// would reach the shell of a job that stops. Here rumo leads a session of
// its own, and goes on at once.
TEST(Pointer, AStopUndoesThePointerModesAndTheTakeAsksAgain) {
  ChildOptions options = with_mouse();
  options.answer_width = 0;
  PtyChild child(checks_breaks_and_echoes_keys, options);
  ASSERT_TRUE(child.read_until("ready"));
  const std::size_t mark = child.output().size();
  const std::string answer = "\x1b[12;40R";
  child.signal(SIGTSTP);
  ASSERT_TRUE(child.read_until(kPointerReportsOff, mark));
  child.write("\x1b[<35;41;12M\x1b[<35;41;13M" + answer);
  ASSERT_TRUE(child.read_until(kPointerEnd + kWayOut + kTakeWithPointer, mark))
      << ::testing::PrintToString(child.output().substr(mark));
  // Answered before it is asked, the way out's request.
  child.write("q" + answer);
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  EXPECT_EQ(screen_of(child.output())[0], "ready[113]");
  EXPECT_TRUE(ends_with(child.output(), kPointerWayOut)) << ::testing::PrintToString(child.output());
  EXPECT_EQ(pointer_modes_on(child.output()), std::vector<int>{});
}

// The command writes its mark once it runs: nothing reports the pointer to
// it, and rumo asks again once it has the terminal back.
TEST(Pointer, AnotherProgramGetsTheTerminalWithNoPointerMode) {
  ChildOptions options = with_mouse();
  options.env["COMSPEC"] = "/bin/sh";
  PtyChild child(
      [](RealPlatform& p) {
        p.bios_set_cursor_mode(kAnimationCursorMode);
        p.pace_tick();
        p.bios_set_cursor_mode(kHandOverCursorMode);
        p.run_command("printf 'command ran'");
        echo_keys_until_q(p);
      },
      options);
  ASSERT_TRUE(child.read_until("ready"));
  const std::string& out = child.output();
  const std::size_t ran = out.find("command ran");
  ASSERT_NE(ran, std::string::npos);
  EXPECT_EQ(pointer_modes_on(out.substr(0, ran)), std::vector<int>{});
  EXPECT_EQ(pointer_modes_on(out), (std::vector<int>{1000, 1003, 1006}));
  EXPECT_NE(out.find(kTakeWithPointer, ran), std::string::npos);
  child.write("q");
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  EXPECT_EQ(pointer_modes_on(child.output()), std::vector<int>{});
}

// Every form a terminal reports the pointer in, in one write: a key each.
// Without -m the same bytes are the escape key and the bytes after it.
TEST(Pointer, AReportIsOneKeyOnlyWithTheOption) {
  const std::string reports = "\x1b[<35;5;5M\x1b[<0;5;5m\x1b[M #!";
  const std::string pointer_key = "[" + std::to_string(kPointerKey) + "]";
  struct Case {
    std::vector<std::string> args;
    std::string keys;
  };
  for (const Case& c : {
           Case{kMouse, pointer_key + pointer_key + pointer_key + "[113]"},
           Case{{}, "[27][27][27][32][35][33][113]"},
       }) {
    ChildOptions options;
    options.args = c.args;
    PtyChild child(echo_keys_until_q, options);
    ASSERT_TRUE(child.read_until("ready"));
    child.write(reports + "q");
    EXPECT_TRUE(exited_with(child.wait_exit(), 0));
    EXPECT_EQ(screen_of(child.output())[0], "ready" + c.keys) << ::testing::PrintToString(c.args);
    const bool asked = child.output().find(kPointerReportsOn) != std::string::npos;
    EXPECT_EQ(asked, !c.args.empty());
    EXPECT_EQ(child.output().find(kCursorReportRequest) != std::string::npos, asked);
  }
}

// Keys from elsewhere: the screen's reports would reach no reader.
TEST(Pointer, NotAskedForWhereTheKeysComeFromAnotherFile) {
  ChildOptions options = with_mouse();
  options.before = [] {
    int fds[2];
    if (pipe(fds) != 0 || ::write(fds[1], "x", 1) != 1) _exit(98);
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
  };
  PtyChild child(tested_rumo(), options);
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  EXPECT_TRUE(child.output().starts_with(kTakeBytes));
  EXPECT_EQ(child.output().find("\x1b[?100"), std::string::npos) << ::testing::PrintToString(child.output());
}

// tmux keeps the modes of its pane: any-motion tracking is on while rumo -m
// runs, off while it is stopped, on again after `fg`, off once it has ended.
TEST(Pointer, TmuxSeesAnyMotionTrackingOnlyWhileRumoRuns) {
  TmuxOptions options;
  options.env = pinned_clock();
  options.env["RUMO_TICKS_PER_SECOND"] = "2";
  options.args = kMouse;
  options.job_control = true;
  TmuxSession session(options);
  EXPECT_TRUE(session.wait_for([&] { return session.pointer_tracked(); }));
  session.signal_rumo(SIGTSTP);
  ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }));
  // tmux takes in what rumo wrote in its own time, which may come after the
  // shell has seen the stop or the end.
  EXPECT_TRUE(session.wait_for([&] { return !session.pointer_tracked(); }));
  session.continue_job();
  EXPECT_TRUE(session.wait_for([&] { return !session.stopped() && session.pointer_tracked(); }));
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_TRUE(session.wait_for([&] { return !session.pointer_tracked(); }));
}

}  // namespace
}  // namespace rumo::testing
