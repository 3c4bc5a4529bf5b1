// The first argument: the options rumo answers itself, those it refuses, and
// the command line, with a terminal and with none; wherever rumo does not
// animate, the terminal is left as it was and nothing is written to it but
// the answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "no_terminal_run.h"
#include "platform/startup/command_line.h"
#include "pty_child.h"
#include "scene_texts.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// Drawn, with no terminal, when the scene is set up: the left roadside
// strip's place.
constexpr std::string_view kSceneDrawn = "\x1b[8;9H";
// What the recording interpreter writes for every command it is given.
constexpr std::string_view kRan = "ran: -c -- ";

enum class Response {
  kAnswer,     // `text` on standard output, status 0
  kRefusal,    // `text` on standard error, status 1
  kAnimation,  // the scene; a key runs `text` as the command line, or ends rumo without one
};

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  Response response;
  std::string text;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.args); }

std::string refusal(const std::string& first_line) { return "rumo: " + first_line + "\nTry 'rumo --help'.\n"; }

// As a terminal shows it: its own line ends.
std::string on_terminal(std::string_view text) {
  std::string shown;
  for (char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return shown;
}

int shell_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// COMSPEC for these runs: says what it was given, and ends.
class Options : public TempDir, public ::testing::WithParamInterface<OptionCase> {
 protected:
  void SetUp() override {
    std::ofstream(interpreter_) << "#!/bin/sh\nprintf 'ran: %s\\n' \"$*\"\n";
    chmod(interpreter_.c_str(), 0755);
  }
  std::string interpreter_ = dir_ + "/interpreter";
  std::string errors_ = dir_ + "/stderr";
};

TEST_P(Options, WithATerminal) {
  const OptionCase& c = GetParam();
  ChildOptions options;
  options.args = c.args;
  options.env = {{"COMSPEC", interpreter_}, {"PATH", "/usr/bin:/bin"}};
  // Standard error apart, to tell which stream says what.
  options.before = [errors = errors_] {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  };
  PtyChild rumo(tested_rumo(), options);
  switch (c.response) {
    case Response::kAnswer:
    case Response::kRefusal: {
      const bool answered = c.response == Response::kAnswer;
      EXPECT_TRUE(exited_with(rumo.wait_exit(), answered ? 0 : 1));
      EXPECT_EQ(rumo.output(), answered ? on_terminal(c.text) : "");
      EXPECT_EQ(read_file(errors_), answered ? "" : c.text);
      break;
    }
    case Response::kAnimation:
      ASSERT_TRUE(rumo.read_until(kStripCharacter)) << rumo.output();
      rumo.write("x");
      if (c.text.empty()) {
        EXPECT_TRUE(exited_with(rumo.wait_exit(), 0));
        EXPECT_NE(rumo.output().find(kBanner), std::string::npos) << rumo.output();
      } else {
        EXPECT_TRUE(rumo.read_until(std::string(kRan) + c.text + "\r\n")) << rumo.output();
        rumo.signal(SIGTERM);
        EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
      }
      EXPECT_EQ(read_file(errors_), "");
      break;
  }
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

TEST_P(Options, WithNoTerminal) {
  const OptionCase& c = GetParam();
  NoTerminalRun run;
  run.env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "COMSPEC=" + interpreter_, "RUMO_TICKS_PER_SECOND=100000"};
  run.args = c.args;
  run.input = open_input("x");
  // Enough for the scene, the key and what it ran, well short of a pass.
  run.enough = c.response == Response::kAnimation && !c.text.empty() ? 65536 : SIZE_MAX;
  const Outcome ran = run_without_terminal(run);
  close(run.input);
  switch (c.response) {
    case Response::kAnswer:
      EXPECT_EQ(ran.output, c.text);
      EXPECT_EQ(ran.status, 0);
      break;
    case Response::kRefusal:
      EXPECT_EQ(ran.output, c.text);
      EXPECT_EQ(ran.status, 1);
      break;
    case Response::kAnimation:
      EXPECT_NE(ran.output.find(kSceneDrawn), std::string::npos) << ran.output.substr(0, 100);
      if (c.text.empty()) {
        EXPECT_TRUE(ends_with(ran.output, kBanner));
        EXPECT_EQ(ran.status, 0);
      } else {
        EXPECT_NE(ran.output.find(std::string(kRan) + c.text + "\n"), std::string::npos);
        EXPECT_EQ(ran.status, std::nullopt);
      }
      break;
  }
}

const OptionCase kFirstArguments[] = {
    {"ShortHelp", {"-h"}, Response::kAnswer, std::string(kUsageText)},
    {"LongHelp", {"--help"}, Response::kAnswer, std::string(kUsageText)},
    {"ShortVersion", {"-V"}, Response::kAnswer, std::string(kVersionText)},
    {"LongVersion", {"--version"}, Response::kAnswer, std::string(kVersionText)},
    {"HelpAndMore", {"-h", "foo"}, Response::kRefusal, refusal("unexpected argument 'foo'")},
    {"VersionAndHelp", {"--version", "--help"}, Response::kRefusal, refusal("unexpected argument '--help'")},
    {"EndOfOptionsAlone", {"--"}, Response::kAnimation, ""},
    {"EndOfOptionsThenADash", {"--", "-x"}, Response::kAnimation, "-x"},
    {"LoneDash", {"-"}, Response::kRefusal, refusal("unknown option '-'")},
    {"ScreensaverFlagOfOthers", {"-s"}, Response::kRefusal, refusal("unknown option '-s'")},
    {"UnknownAndMore", {"-x", "foo"}, Response::kRefusal, refusal("unknown option '-x'")},
    {"CommandWithADashLater", {"ls", "-l"}, Response::kAnimation, "ls -l"},
    {"MouseAlone", {"--mouse"}, Response::kAnimation, ""},
    {"MouseThenEndOfOptionsThenADash", {"-m", "--", "-x"}, Response::kAnimation, "-x"},
    {"MouseThenHelp", {"--mouse", "-h"}, Response::kRefusal, refusal("unexpected option '-h'")},
};

INSTANTIATE_TEST_SUITE_P(FirstArgument, Options, ::testing::ValuesIn(kFirstArguments),
                         [](const auto& p) { return std::string(p.param.name); });

struct AnswerWriteCase {
  const char* name;
  void (*standard_output)();  // rearranges it in the child
  std::string on_terminal;    // standard error there
  int status;                 // as a shell shows it
};

void PrintTo(const AnswerWriteCase& c, std::ostream* os) { *os << c.name; }

void closed() { close(STDOUT_FILENO); }

void full() {
  const int fd = open("/dev/full", O_WRONLY);
  dup2(fd, STDOUT_FILENO);
  close(fd);
}

void pipe_with_no_reader() {
  int ends[2];
  if (pipe(ends) != 0) _exit(125);
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
}

void pipe_with_no_reader_and_sigpipe_ignored() {
  pipe_with_no_reader();
  signal(SIGPIPE, SIG_IGN);
}

class AnswerWrites : public ::testing::TestWithParam<AnswerWriteCase> {};

// The answers go to standard output only, and the terminal is standard error.
TEST_P(AnswerWrites, AFailureIsToldOnStandardErrorAndAGoneReaderEndsSilently) {
  for (const char* option : {"--help", "-V"}) {
    ChildOptions options;
    options.args = {option};
    options.before = GetParam().standard_output;
    PtyChild rumo(tested_rumo(), options);
    const int status = rumo.wait_exit();
    ASSERT_NE(status, -1) << option;
    EXPECT_EQ(shell_status(status), GetParam().status) << option;
    EXPECT_EQ(rumo.output(), GetParam().on_terminal) << option;
    EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before())) << option;
  }
}

const AnswerWriteCase kStandardOutputs[] = {
    {"Closed", closed, "rumo: write error: Bad file descriptor\r\n", 1},
    {"Full", full, "rumo: write error: No space left on device\r\n", 1},
    {"PipeWithNoReader", pipe_with_no_reader, "", 128 + SIGPIPE},
    {"PipeWithNoReaderSigpipeIgnored", pipe_with_no_reader_and_sigpipe_ignored, "", 128 + SIGPIPE},
};

INSTANTIATE_TEST_SUITE_P(StandardOutput, AnswerWrites, ::testing::ValuesIn(kStandardOutputs),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::testing
