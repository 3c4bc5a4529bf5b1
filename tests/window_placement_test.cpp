// The 80 x 25 picture in windows of other sizes: in the middle of a larger
// one, what fits of a smaller one, moved at each resize; and the alternate
// screen taken again after a command that left it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen_picture.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::seconds;

// At 2 ticks per second the lone cycle stands from the first tick for a minute.
TmuxOptions slow_run(int width, int height) {
  TmuxOptions options;
  options.env = pinned_clock();
  options.env["RUMO_TICKS_PER_SECOND"] = "2";
  options.width = width;
  options.height = height;
  return options;
}

// The first frame as a window of `width` x `height` shows it, the picture's
// top left at (1 + row_offset, 1 + col_offset).
std::vector<std::string> first_frame(int width, int height, int row_offset, int col_offset) {
  return scene_with_figure(kCycleAlone, ScreenPicture(height, width, row_offset, col_offset)).rows();
}

// The twinkling star in either of its forms, each two columns wide.
std::vector<std::string> star_in_one_form(std::vector<std::string> screen) {
  for (std::string& line : screen) {
    for (std::size_t at; (at = line.find("＊")) != std::string::npos;) line.replace(at, std::string("＊").size(), "☆ ");
  }
  return screen;
}

bool shows(const TmuxSession& session, const std::vector<std::string>& expected) {
  const auto matches = [&](const std::vector<std::string>& s) { return star_in_one_form(s) == expected; };
  return matches(session.wait_for_screen(matches, seconds(10)));
}

struct WindowCase {
  const char* name;
  int width, height;
  int first_row, first_col;  // where the clock line begins
};

class WindowSizes : public ::testing::TestWithParam<WindowCase> {};

// Stopped by SIGSTOP, which it cannot catch: the screen is as rumo drew it.
TEST_P(WindowSizes, ShowThePictureWholeInTheirMiddleOrWhatFitsAtTheTopLeft) {
  const WindowCase& c = GetParam();
  TmuxSession session(slow_run(c.width, c.height));
  const auto expected = first_frame(c.width, c.height, c.first_row - 1, c.first_col - 1);
  ASSERT_TRUE(shows(session, expected)) << joined(session.screen());
  session.signal_rumo(SIGSTOP);
  EXPECT_EQ(star_in_one_form(session.screen()), expected);
  EXPECT_EQ(session.row(c.first_row).substr(0, static_cast<std::size_t>(c.first_col - 1)),
            std::string(static_cast<std::size_t>(c.first_col - 1), ' '));
  EXPECT_TRUE(session.row(c.first_row).substr(static_cast<std::size_t>(c.first_col - 1)).starts_with("1995/4/7"));
  session.signal_rumo(SIGCONT);
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

const WindowCase kWindowSizes[] = {
    {"Larger", 120, 40, 8, 21},
    {"Wider", 100, 30, 3, 11},
    {"Smaller", 79, 24, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowSizes, ::testing::ValuesIn(kWindowSizes),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Resizes, MoveThePictureWholeEachTime) {
  TmuxSession session(slow_run(80, 25));
  ASSERT_TRUE(shows(session, first_frame(80, 25, 0, 0)));
  session.resize(120, 40);
  EXPECT_TRUE(shows(session, first_frame(120, 40, 7, 20))) << joined(session.screen());
  session.resize(80, 25);
  EXPECT_TRUE(shows(session, first_frame(80, 25, 0, 0))) << joined(session.screen());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

// Eight rows: the ninth to eleventh rows of the picture are not drawn over
// the eighth; a larger window brings them back.
TEST(Resizes, AWindowTooSmallShowsWhatFitsAndALargerOneAllOfIt) {
  TmuxSession session(slow_run(80, 8));
  EXPECT_TRUE(shows(session, first_frame(80, 8, 0, 0))) << joined(session.screen());
  session.resize(80, 25);
  EXPECT_TRUE(shows(session, first_frame(80, 25, 0, 0))) << joined(session.screen());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

struct UnheardResize {
  const char* name;
  int from_width, from_height;
  int to_width, to_height;
};

// The picture's top left in a window of that size.
int offset(int window, int picture) { return std::max(0, (window - picture) / 2); }

std::vector<std::string> first_frame_in(int width, int height) {
  return first_frame(width, height, offset(height, 25), offset(width, 80));
}

class StoppedResizes : public ::testing::TestWithParam<UnheardResize> {};

// While rumo is stopped, SIGWINCH goes to the shell in the foreground, not
// to rumo; `fg` must find the new size all the same.
TEST_P(StoppedResizes, AreFoundWhenTheJobIsContinued) {
  const UnheardResize& c = GetParam();
  TmuxOptions options = slow_run(c.from_width, c.from_height);
  options.job_control = true;
  TmuxSession session(options);
  ASSERT_TRUE(shows(session, first_frame_in(c.from_width, c.from_height))) << joined(session.screen());
  session.signal_rumo(SIGTSTP);
  ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }));
  session.resize(c.to_width, c.to_height);
  session.continue_job();
  EXPECT_TRUE(shows(session, first_frame_in(c.to_width, c.to_height))) << joined(session.screen());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

const UnheardResize kUnheardResizes[] = {
    {"Shrunk", 120, 40, 80, 25},
    {"Grown", 80, 25, 120, 40},
};

INSTANTIATE_TEST_SUITE_P(Windows, StoppedResizes, ::testing::ValuesIn(kUnheardResizes),
                         [](const auto& p) { return std::string(p.param.name); });

// An interactive shell run as OASYS takes the terminal's foreground, and
// the resize's SIGWINCH with it.
TEST(Resizes, SeenByAnInteractiveShellRunAsOasysAreFoundAfterIt) {
  TmuxOptions options = slow_run(120, 40);
  TempFolder bin;
  const std::string oasys = bin.path() + "/OASYS";
  std::ofstream(oasys) << "#!/bin/sh\nPS1='oasys-shell$ ' exec /bin/sh -i\n";
  chmod(oasys.c_str(), 0755);
  options.env["COMSPEC"] = "/bin/sh";
  options.env["PATH"] = bin.path() + ":/usr/bin:/bin";
  TmuxSession session(options);
  ASSERT_TRUE(shows(session, first_frame_in(120, 40))) << joined(session.screen());
  session.send_keys({"Escape"});
  ASSERT_TRUE(session.wait_for_text(1, "oasys-shell$")) << joined(session.screen());
  session.resize(80, 25);
  session.send_literal("exit");
  session.send_keys({"Enter"});
  // Set up again, with the clock line and the stars where the new size puts
  // them; the strips have moved on, and the figure comes back when the
  // choreography next draws it.
  const std::vector<std::string> expected = first_frame_in(80, 25);
  const auto at_the_top_left = [&](std::vector<std::string> s) {
    s = star_in_one_form(s);
    return s.size() == 25 && s[0] == expected[0] && s[1] == expected[1] && s[3] == expected[3];
  };
  EXPECT_TRUE(at_the_top_left(session.wait_for_screen(at_the_top_left))) << joined(session.screen());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

// With no controlling terminal, no SIGWINCH comes at all.
TEST(Resizes, FollowedOnATerminalThatIsNotTheControllingOne) {
  TmuxOptions options = slow_run(80, 25);
  options.env["RUMO_TICKS_PER_SECOND"] = "60";
  options.prefix = "setsid -w";
  TmuxSession session(options);
  // The clock line begins at (row, col), with nothing before it.
  const auto clock_at = [&](int row, int col) {
    const std::string line = std::string(static_cast<std::size_t>(col - 1), ' ') + "1995/4/7";
    return session.wait_for([&] { return session.row(row).starts_with(line); });
  };
  ASSERT_TRUE(clock_at(1, 1)) << joined(session.screen());
  session.resize(120, 40);
  EXPECT_TRUE(clock_at(8, 21)) << joined(session.screen());
  EXPECT_EQ(session.row(1), "");
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

TEST(AlternateScreen, IsTakenAgainAfterACommandThatLeftIt) {
  TmuxOptions options = slow_run(80, 25);
  options.env["COMSPEC"] = "/bin/sh";
  options.args = {"printf '\\033[?1049l'; touch left"};
  TmuxSession session(options);
  ASSERT_TRUE(shows(session, first_frame(80, 25, 0, 0)));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/left"); }));
  // Drawn again once the command has ended, on the alternate screen.
  EXPECT_TRUE(session.wait_for([&] { return scene_is_showing(session.screen()) && session.alternate_on(); }));
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
  EXPECT_FALSE(session.alternate_on());
}

// The alternate screen is rumo's again after each command: a signal that
// ends rumo during the next one still switches back to the user's screen.
class EndedDuringTheSecondCommand : public ::testing::TestWithParam<int> {};

TEST_P(EndedDuringTheSecondCommand, GivesTheUsersScreenBack) {
  TmuxOptions options = slow_run(80, 25);
  options.env["COMSPEC"] = "/bin/sh";
  options.args = {"[ -e once ] && { touch started; exec sleep 30; }; touch once"};
  TmuxSession session(options);
  ASSERT_TRUE(shows(session, first_frame(80, 25, 0, 0)));
  const std::string strips = session.row(8);
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/once"); }));
  // Set up again after the first command: the strips a step on.
  ASSERT_TRUE(session.wait_for([&] { return scene_is_showing(session.screen()) && session.row(8) != strips; }));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/started"); }));
  EXPECT_TRUE(session.alternate_on());
  session.signal_rumo(GetParam());
  EXPECT_EQ(session.wait_for_exit(), 128 + GetParam());
  EXPECT_FALSE(session.alternate_on());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedDuringTheSecondCommand, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& p) { return std::string(p.param == SIGTERM ? "Sigterm" : "Sighup"); });

}  // namespace
}  // namespace rumo::testing
