// The real rumo in a real terminal emulator, driven as a person would.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/commands/messages.h"
#include "screen_picture.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// At 2 ticks per second the first frame of the mount (the cycle alone) stands
// from the first tick for a minute.
TmuxOptions slow_run() {
  TmuxOptions options;
  options.env = pinned_clock();
  options.env["RUMO_TICKS_PER_SECOND"] = "2";
  return options;
}

using ScreenTest = std::function<bool(const std::vector<std::string>&)>;

// Whether the screen comes to pass `test` before the deadline.
bool comes_to(const TmuxSession& session, const ScreenTest& test, milliseconds deadline = seconds(10)) {
  return test(session.wait_for_screen(test, deadline));
}

TEST(EndToEnd, FirstFrameShowsTheSceneAsLaidOut) {
  TmuxSession session(slow_run());
  const ScreenPicture expected = scene_with_figure(kCycleAlone);
  const auto screen = session.wait_for_screen([&](const std::vector<std::string>& s) { return s == expected.rows(); });
  EXPECT_EQ(screen, expected.rows());
  EXPECT_FALSE(session.cursor_visible());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

// A wall clock far past what 64 bits of nanoseconds since 1970 hold.
TEST(EndToEnd, ClockLineOfTheLastYear) {
  TmuxOptions options = slow_run();
  options.env["FAKETIME"] = "@9999-12-31 23:59:00";
  TmuxSession session(options);
  EXPECT_TRUE(session.wait_for_text(1, "9999/12/31(金) 23:59")) << session.row(1);
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

// At 60 ticks per second the mount's standing pose stands from its 304th
// tick for a second: "○" over "<┫>", "■" with "＞" beside it, the wheel below.
TEST(EndToEnd, StandingPoseOfTheMountAtItsColumns) {
  TmuxOptions options;
  options.env = pinned_clock();
  TmuxSession session(options);
  const ScreenPicture expected = scene_with_figure({"    ○     ", "   <┫>    ", "   /■＞  ", " _/ ■ﾟ   "});
  const auto rows = expected.rows();
  const auto figure_matches = [&](const std::vector<std::string>& s) {
    return s.size() == rows.size() && std::equal(s.begin() + 1, s.end(), rows.begin() + 1);
  };
  const auto screen = session.wait_for_screen(figure_matches, seconds(15));
  EXPECT_TRUE(figure_matches(screen)) << screen[6] << "\n" << screen[7] << "\n" << screen[8] << "\n" << screen[9];
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
}

// Every way out gives the user's own screen back: the lines the shell showed
// before rumo started, on their rows, then what rumo's last words were, then
// what the shell says, and its prompt at column 1 of the next row.
struct WayOutCase {
  const char* name;
  std::vector<std::string> keys;  // tmux key names; empty: a signal instead
  int signo;
  int status;
  std::vector<std::string> then;  // the rows below the shell's own lines
};

class WayOut : public ::testing::TestWithParam<WayOutCase> {};

const std::vector<std::string> kEarlierLines = {"earlier one", "earlier two"};

TEST_P(WayOut, GivesTheUsersScreenBack) {
  const WayOutCase& c = GetParam();
  TmuxOptions options = slow_run();
  options.prefix = "printf 'earlier one\\nearlier two\\n';";
  TmuxSession session(options);
  ASSERT_TRUE(comes_to(session, scene_is_showing));
  EXPECT_TRUE(session.alternate_on());
  if (c.keys.empty()) {
    session.signal_rumo(c.signo);
  } else {
    session.send_keys(c.keys);
  }
  EXPECT_EQ(session.wait_for_exit(), c.status);
  std::vector<std::string> expected = kEarlierLines;
  expected.insert(expected.end(), c.then.begin(), c.then.end());
  std::vector<std::string> screen = session.screen();
  screen.resize(expected.size() + 1);
  EXPECT_EQ(std::vector(screen.begin(), screen.end() - 1), expected) << joined(session.screen());
  EXPECT_EQ(screen.back(), "") << joined(session.screen());
  EXPECT_EQ(session.cursor(), std::make_pair(static_cast<int>(expected.size()) + 1, 1));
  EXPECT_FALSE(session.alternate_on());
  EXPECT_EQ(session.stty_after(), session.stty_before());
  EXPECT_TRUE(session.cursor_visible());
}

const std::string kExplanation(kNoComspecExplanation.substr(0, kNoComspecExplanation.size() - 1));

const WayOutCase kWaysOut[] = {
    {"BannerKey", {"x"}, 0, 0, {"RUMO v1.01 by VELTA"}},
    // The message, then the English line on standard error, over two rows.
    {"MissingComspec",
     {"Escape"},
     0,
     1,
     {"環境変数\"COMSPEC\"が有りません。", kExplanation.substr(0, 80), kExplanation.substr(80)}},
    // "^C" went with the picture.
    {"CtrlC", {"C-c"}, 0, 0, {}},
    {"Sigterm", {}, SIGTERM, 128 + SIGTERM, {"Terminated"}},
    {"Sighup", {}, SIGHUP, 128 + SIGHUP, {"Hangup"}},
    {"Sigint", {}, SIGINT, 128 + SIGINT, {}},
    {"Sigquit", {}, SIGQUIT, 128 + SIGQUIT, {"Quit"}},
    {"Sigsegv", {}, SIGSEGV, 128 + SIGSEGV, {"Segmentation fault"}},
};

INSTANTIATE_TEST_SUITE_P(Ends, WayOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& p) { return std::string(p.param.name); });

// A stop gives the terminal and the user's screen back to the shell; `fg`
// takes them again, with the picture.
TEST(EndToEnd, StopAndContinue) {
  TmuxOptions options = slow_run();
  options.job_control = true;
  TmuxSession session(options);
  ASSERT_TRUE(comes_to(session, scene_is_showing));
  EXPECT_TRUE(session.alternate_on());
  const std::string raw = session.stty_now();
  ASSERT_NE(raw, session.stty_before());
  session.signal_rumo(SIGTSTP);
  ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }));
  EXPECT_EQ(session.stty_now(), session.stty_before());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_FALSE(session.alternate_on());
  EXPECT_FALSE(scene_is_showing(session.screen()));
  session.continue_job();
  EXPECT_TRUE(session.wait_for([&] { return !session.stopped() && session.stty_now() == raw; }));
  EXPECT_TRUE(comes_to(session, scene_is_showing));
  EXPECT_TRUE(session.alternate_on());
  EXPECT_FALSE(session.cursor_visible());
  EXPECT_TRUE(session.running());
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(session.stty_after(), session.stty_before());
}

// A command line begins at the top left of the window rumo cleared for it.
TEST(EndToEnd, ACommandLineWritesFromTheTopLeft) {
  TmuxOptions options = slow_run();
  options.args = {"printf 'command output'; sleep 10"};
  options.env["COMSPEC"] = "/bin/sh";
  TmuxSession session(options);
  ASSERT_TRUE(comes_to(session, scene_is_showing));
  session.send_keys({"x"});
  const auto shows_output = [](const std::vector<std::string>& s) {
    return !s.empty() && s[0].starts_with("command output");
  };
  EXPECT_TRUE(shows_output(session.wait_for_screen(shows_output))) << joined(session.screen());
}

// Where rumo's answers meet the shell: the text at the top left, and the
// shell's prompt at column 1 of a line of its own.
struct EdgeCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // on top of the slow run's
  int status;
  const char* text;             // at column 1 of row 1
  int prompt_row;               // the shell begins at column 1 of this row; 0: not looked at
  const char* shell_says = "";  // what the shell writes there first
};

class Edges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Edges, TextAtTheTopLeftAndThePromptOnALineOfItsOwn) {
  const EdgeCase& c = GetParam();
  TmuxOptions options = slow_run();
  options.args = c.args;
  for (const auto& [name, value] : c.env) options.env[name] = value;
  TmuxSession session(options);
  EXPECT_EQ(session.wait_for_exit(), c.status);
  const auto screen = session.screen();
  EXPECT_TRUE(session.row(1).starts_with(c.text)) << joined(screen);
  if (c.prompt_row != 0) {
    const int after_shell = c.prompt_row + (std::string_view(c.shell_says).empty() ? 0 : 1);
    EXPECT_EQ(session.cursor(), std::make_pair(after_shell, 1)) << joined(screen);
    EXPECT_EQ(session.row(c.prompt_row), c.shell_says);
  }
  EXPECT_EQ(session.stty_after(), session.stty_before());
  EXPECT_TRUE(session.cursor_visible());
}

const EdgeCase kEdges[] = {
    {"Help", {"--help"}, {}, 0, "Usage: rumo [-m | --mouse] [--] [command line...]", 0},
    {"Version", {"--version"}, {}, 0, "rumo 1.01", 5},
    {"DumbTerminal", {}, {{"TERM", "dumb"}}, 1, "rumo: this terminal cannot move the cursor", 2},
};

INSTANTIATE_TEST_SUITE_P(Ends, Edges, ::testing::ValuesIn(kEdges),
                         [](const auto& p) { return std::string(p.param.name); });

// The star lines and the strips are drawn only when the scene is set up, so
// they come back after a wiped screen only by a repaint.
bool stars_and_strips_back(const std::vector<std::string>& screen) {
  const ScreenPicture launch = launch_scene();
  return screen.size() >= 8 && screen[3] == launch.rows()[3] && screen[7].starts_with(launch.rows()[7].substr(0, 20));
}

// The alternate screen is new each time it is switched to.
TEST(Repaint, AfterAStopAndFg) {
  TmuxOptions options = slow_run();
  options.job_control = true;
  TmuxSession session(options);
  ASSERT_TRUE(comes_to(session, scene_is_showing));
  session.signal_rumo(SIGTSTP);
  ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }));
  // The shell's cursor, where it stood when rumo started.
  EXPECT_EQ(session.cursor(), std::make_pair(1, 1));
  session.continue_job();
  EXPECT_TRUE(comes_to(session, stars_and_strips_back, seconds(20))) << joined(session.screen());
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
}

TEST(Repaint, AfterTheWindowIsWipedFromOutsideAndResized) {
  TmuxSession session(slow_run());
  ASSERT_TRUE(comes_to(session, scene_is_showing));
  session.wipe();
  ASSERT_TRUE(comes_to(session, [](const auto& s) { return !scene_is_showing(s); }));
  session.resize(80, 24);
  EXPECT_TRUE(comes_to(session, stars_and_strips_back, seconds(20))) << joined(session.screen());
  EXPECT_TRUE(session.running());
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
}

// Another program wipes the window, larger than the picture, writes into
// it and shows the cursor, and nothing tells rumo: within about a pass (a
// few seconds at this pace) the picture is whole again in the middle, what
// the other program wrote is gone and the cursor hidden.
TEST(Repair, WhatAnotherProgramWritesIsGoneWithNoRepaintAskedFor) {
  TmuxOptions options;
  options.env = pinned_clock();
  options.env["RUMO_TICKS_PER_SECOND"] = "1000";
  options.width = 120;
  options.height = 40;
  TmuxSession session(options);
  const std::vector<std::string> launch = launch_scene(ScreenPicture(40, 120, 7, 20)).rows();
  // The second star line, drawn only when the scene is set up, and nothing
  // outside the picture's rows.
  const auto whole = [&](const std::vector<std::string>& screen) {
    if (screen.size() != 40 || screen[10] != launch[10] || screen[7].find("1995/4/7") == std::string::npos) {
      return false;
    }
    for (std::size_t row = 0; row < screen.size(); ++row) {
      if (screen[row].find("GARBAGE") != std::string::npos) return false;
      if ((row < 7 || row >= 32) && !screen[row].empty()) return false;
    }
    return true;
  };
  ASSERT_TRUE(comes_to(session, whole)) << joined(session.screen());
  session.write_from_outside("\x1b[2J\x1b[H\x1b[?25hGARBAGE-FROM-OUTSIDE\x1b[14;30HMORE-GARBAGE");
  ASSERT_TRUE(
      comes_to(session, [](const auto& s) { return s.size() > 13 && s[13].find("GARBAGE") != std::string::npos; }));
  EXPECT_TRUE(comes_to(session, whole, seconds(30))) << joined(session.screen());
  EXPECT_FALSE(session.cursor_visible());
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
}

TEST(Repaint, NoneWhileACommandHasTheScreen) {
  TmuxOptions options = slow_run();
  options.env["COMSPEC"] = "/bin/sh";
  options.args = {"printf 'command screen'; read line; printf 'after'; read line"};
  TmuxSession session(options);
  ASSERT_TRUE(comes_to(session, scene_is_showing));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for_text(1, "command screen"));
  session.resize(70, 20);
  // Once the command has written again, a repaint would have come long before.
  session.send_keys({"Enter"});
  ASSERT_TRUE(session.wait_for_text(2, "after"));
  const auto screen = session.screen();
  EXPECT_EQ(screen[0], "command screen");
  for (std::size_t row = 2; row < screen.size(); ++row) EXPECT_EQ(screen[row], "") << joined(screen);
  session.send_keys({"Enter"});
  EXPECT_TRUE(comes_to(session, scene_is_showing));
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace rumo::testing
