// What rumo does where a hostile user or a broken set-up pushes it: keys
// that come from elsewhere than the terminal, a one-row window, a screen
// whose reader has gone, a command line too long to run, calls of the system
// that fail, a terminal that stops reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "no_terminal_run.h"
#include "platform/screen/escape_sequences.h"
#include "platform/screen/width_probe.h"
#include "pty_child.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// The real rumo on a pty whose keys it cannot read: standard input is /dev/null.
ChildOptions keys_from_elsewhere() {
  ChildOptions options;
  options.answer_width = 0;
  options.before = [] {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
  };
  return options;
}

struct SignalKeyCase {
  const char* name;
  const char* key;
  int signo;
};

class SignalKeys : public ::testing::TestWithParam<SignalKeyCase> {};

TEST_P(SignalKeys, WorkOnTheScreenWhenKeysComeFromElsewhere) {
  PtyChild rumo(tested_rumo(), keys_from_elsewhere());
  ASSERT_TRUE(rumo.read_until(kStripCharacter));
  const termios taken = rumo.settings();
  EXPECT_NE(taken.c_lflag & ISIG, 0u);
  EXPECT_EQ(taken.c_lflag & (ICANON | ECHO), 0u);
  rumo.write(GetParam().key);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), GetParam().signo));
  EXPECT_TRUE(ends_with(rumo.output(), kWayOut));
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

const SignalKeyCase kSignalKeys[] = {
    {"CtrlC", "\x03", SIGINT},
    {"CtrlBackslash", "\x1c", SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(Keys, SignalKeys, ::testing::ValuesIn(kSignalKeys),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Faults, WhatWasTypedOnAScreenThatGivesNoKeysIsDiscardedOnTheWayOut) {
  PtyChild rumo(tested_rumo(), keys_from_elsewhere());
  ASSERT_TRUE(rumo.read_until(kStripCharacter));
  rumo.write("rm -rf ~\r");
  ASSERT_TRUE(rumo.read_until_unread_input());
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
  EXPECT_EQ(rumo.unread_input(), 0);
}

struct WindowCase {
  const char* name;
  unsigned short columns;
  unsigned short rows;
  bool probed;
};

class OneRowWindow : public TempDir, public ::testing::WithParamInterface<WindowCase> {};

// Such a window gets the width probe on its one row, where there is room
// for it, and answers with row 1, as a modified F3 key would come: the
// answers are no key. A key typed after them is the first key.
TEST_P(OneRowWindow, TakesTheProbesAnswersForNoKey) {
  const WindowCase& c = GetParam();
  const std::string recorder = dir_ + "/recorder";
  const std::string ran = dir_ + "/ran";
  std::ofstream(recorder) << "#!/bin/sh\necho \"$@\" >> " << shell_quote(ran) << "\n";
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  ChildOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  options.answer_width = 1;
  options.env["COMSPEC"] = recorder;
  PtyChild rumo(tested_rumo(), options);
  // Once the probe is over, or where there is none once the terminal is
  // taken, the keys are read.
  ASSERT_TRUE(rumo.read_until(c.probed ? width_probe_cleanup(1) : std::string(kTakeBytes)));
  EXPECT_EQ(rumo.probe_requests() > 0, c.probed);
  rumo.write("q");
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 0));
  EXPECT_FALSE(std::filesystem::exists(ran)) << read_file(ran);
}

const WindowCase kOneRowWindows[] = {
    {"EightyByOne", 80, 1, true},
    // No cell for the probe: none is made, nor waited for.
    {"OneByOne", 1, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Windows, OneRowWindow, ::testing::ValuesIn(kOneRowWindows),
                         [](const auto& p) { return std::string(p.param.name); });

class GoneReader : public ::testing::TestWithParam<bool> {};

// With no terminal the screen is standard output; its reader gone, the
// program ends as SIGPIPE would end it, also when SIGPIPE was ignored.
TEST_P(GoneReader, EndsTheProgramWhoseScreenItWas) {
  NoTerminalRun run;
  run.env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "RUMO_TICKS_PER_SECOND=100000"};
  run.enough = 1000;
  run.close_reader = true;
  run.sigpipe_ignored = GetParam();
  EXPECT_EQ(run_without_terminal(run).status, 128 + SIGPIPE);
}

INSTANTIATE_TEST_SUITE_P(Sigpipe, GoneReader, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Ignored" : "Default"); });

// A terminal closed as rumo starts, before it could see it as a terminal:
// its first frame fails, and it ends as a hang-up ends it.
TEST(Faults, ATerminalHungUpBeforeTheStartEndsTheProgram) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  close(master);
  NoTerminalRun run;
  run.env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  run.output = slave;
  run.enough = std::numeric_limits<std::size_t>::max();
  run.deadline = std::chrono::seconds(5);
  EXPECT_EQ(run_without_terminal(run).status, 128 + SIGHUP);
  close(slave);
}

TEST(Faults, AGoneReaderOfStandardOutputChangesNothingWhileTheScreenIsATerminal) {
  ChildOptions options;
  options.answer_width = 0;
  options.env["RUMO_TICKS_PER_SECOND"] = "1000";
  options.before = [] {
    int fds[2];
    if (pipe(fds) != 0) _exit(98);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
  };
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.read_until(kStripCharacter));
  const std::size_t mark = rumo.output().size();
  // A ride step's ripples: the animation goes on.
  ASSERT_TRUE(rumo.read_until("~", mark));
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
}

bool kernel_passes_argument_of(std::size_t length) {
  std::string argument(length, 'x');
  char* argv[] = {const_cast<char*>("true"), argument.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class LongCommandLine : public TempDir {
 protected:
  // The longest argument Linux passes: 32 pages with its NUL.
  const std::size_t longest_ = 32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - 1;
};

TEST_F(LongCommandLine, OneTheInterpreterCannotBeGivenIsRefusedAtStart) {
  ASSERT_TRUE(kernel_passes_argument_of(longest_));
  ASSERT_FALSE(kernel_passes_argument_of(longest_ + 1));
  // Two arguments, each short enough, joined by a blank into one too long.
  ChildOptions options;
  options.args = {std::string(longest_ / 2, 'a'), std::string(longest_ - longest_ / 2, 'b')};
  PtyChild rumo(tested_rumo(), options);
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 1));
  EXPECT_EQ(rumo.output(),
            "rumo: the command line is " + std::to_string(longest_ + 1) +
                " bytes long; the command interpreter takes at most " + std::to_string(longest_) + "\r\n");
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

TEST_F(LongCommandLine, TheLongestThereIsRunsWhole) {
  const std::string ran = dir_ + "/ran";
  const std::string command = "echo whole > " + shell_quote(ran) + " #";
  ChildOptions options;
  options.answer_width = 0;
  options.env["COMSPEC"] = "/bin/sh";
  options.args = {command, std::string(longest_ - command.size() - 1, 'p')};
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.read_until(kStripCharacter));
  rumo.write("x");
  const std::size_t mark = rumo.output().size();
  // Drawn again once the command line has run.
  ASSERT_TRUE(rumo.read_until(kStripCharacter, mark));
  EXPECT_EQ(read_file(ran), "whole\n");
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
}

// A failure is told as one, with status 1 and the terminal given back; the
// system calls refused as a seccomp profile can refuse them.
struct RefusedCallCase {
  const char* name;
  const char* call;
  const char* message;
};

class RefusedCalls : public ::testing::TestWithParam<RefusedCallCase> {};

TEST_P(RefusedCalls, EndWithStatusOneAndSayWhatFailed) {
  ChildOptions options;
  options.args = {GetParam().call, "1", tested_rumo()};  // EPERM
  PtyChild rumo(REFUSE_SYSCALL, options);
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 1));
  EXPECT_NE(rumo.output().find(GetParam().message), std::string::npos) << rumo.output();
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

const RefusedCallCase kRefusedCalls[] = {
    {"Wait", "ppoll", "rumo: cannot wait for input: Operation not permitted\r\n"},
    {"SignalStack", "sigaltstack", "rumo: cannot start: sigaltstack: Operation not permitted\r\n"},
    {"SignalAction", "rt_sigaction", "rumo: cannot start: sigaction: Operation not permitted\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Calls, RefusedCalls, ::testing::ValuesIn(kRefusedCalls),
                         [](const auto& p) { return std::string(p.param.name); });

// The shell took the terminal's foreground while rumo ran, and SIGTTIN,
// ignored, cannot stop it: a read is refused, which is no hang-up.
TEST(Faults, AKeyReadRefusedInTheBackgroundIsAFailure) {
  ChildOptions options;
  options.job = ChildOptions::Job::kForeground;
  options.answer_width = 0;
  options.before = [] { signal(SIGTTIN, SIG_IGN); };
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.read_until(kStripCharacter));
  ASSERT_TRUE(rumo.take_foreground_back());
  rumo.write("x");
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 1));
  EXPECT_NE(rumo.output().find("rumo: cannot read the keys: Input/output error"), std::string::npos) << rumo.output();
}

// The terminal has stopped reading: the way out takes its one deadline,
// drops what cannot go out and still gives the terminal back.
struct NotReadingCase {
  const char* name;
  const char* key;  // or SIGTERM
  int status;       // as a shell gives it
};

class TerminalNotReading : public ::testing::TestWithParam<NotReadingCase> {};

// Seconds from the key or signal to the end: the way out's deadline of one
// second, and room for a loaded machine and a sanitizer build.
constexpr double kWayOutLasts = 1.4;

TEST_P(TerminalNotReading, StillGetsItsSettingsCursorAndLineWrappingBack) {
  ChildOptions options;
  options.answer_width = 0;
  options.env["RUMO_TICKS_PER_SECOND"] = "0";
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.read_until(kStripCharacter));
  // Unpaced, the ticks fill what the terminal holds at once, and then wait
  // for room.
  ASSERT_TRUE(rumo.wait_for_unread_output(4000));
  ASSERT_TRUE(rumo.wait_until_asleep());
  const double asked = monotonic_seconds();
  if (GetParam().key != nullptr) {
    rumo.write(GetParam().key);
  } else {
    rumo.signal(SIGTERM);
  }
  const int status = rumo.wait_exit_unread();
  // The way out's one deadline, with room for a loaded machine.
  EXPECT_LT(monotonic_seconds() - asked, kWayOutLasts) << "the way out outlasted its deadline";
  EXPECT_TRUE(GetParam().key != nullptr ? exited_with(status, GetParam().status)
                                        : killed_by(status, GetParam().status - 128))
      << status;
  EXPECT_TRUE(ends_with(rumo.output(), kWayOut))
      << ::testing::PrintToString(rumo.output().substr(rumo.output().size() > 64 ? rumo.output().size() - 64 : 0));
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

// A terminal full before rumo starts never gets the switch to the alternate
// screen, nor anything that would undo it.
TEST(Faults, WhatNeverWentOutIsNotUndoneOnTheWayOut) {
  ChildOptions options;
  options.answer_width = 0;
  options.before = [] {
    // A byte at a time, so that not one more fits, and raw, as rumo writes:
    // a terminal that translates line ends keeps some room back.
    termios found{};
    tcgetattr(STDOUT_FILENO, &found);
    termios raw = found;
    cfmakeraw(&raw);
    tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    while (::write(STDOUT_FILENO, ".", 1) > 0) {
    }
    fcntl(STDOUT_FILENO, F_SETFL, flags);
    tcsetattr(STDOUT_FILENO, TCSANOW, &found);
  };
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.wait_until_asleep());
  const double asked = monotonic_seconds();
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit_unread(), SIGTERM));
  EXPECT_LT(monotonic_seconds() - asked, kWayOutLasts) << "the way out outlasted its deadline";
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));  // reads what is left
  const std::string& out = rumo.output();
  EXPECT_EQ(out.find(kAlternateScreenOff), std::string::npos) << ::testing::PrintToString(out.substr(out.find('\x1b')));
  EXPECT_EQ(out.find(kShowCursor), std::string::npos);
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

const NotReadingCase kNotReadingEnds[] = {
    {"CtrlC", "\x03", 0},
    {"Sigterm", nullptr, 128 + SIGTERM},
};

INSTANTIATE_TEST_SUITE_P(Ends, TerminalNotReading, ::testing::ValuesIn(kNotReadingEnds),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::testing
