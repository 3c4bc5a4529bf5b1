// The real rumo in a real terminal emulator, driven as a person would.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>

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

ScreenPicture launch_scene() {
  ScreenPicture picture;
  picture.put(2, 5, "                         *             ☆ ‥         *     ");
  picture.put(4, 5, "       *                                     *             *   ");
  picture.put(8, 9, ". ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ..｡");
  picture.put(8, 53, " .O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ ");
  return picture;
}

// The scene of the first minute, with the clock pinned, and a four-row
// frame of the figure at its home position.
ScreenPicture scene_with_figure(const std::array<std::string, 4>& figure) {
  ScreenPicture picture = launch_scene();
  picture.put(1, 1, "1995/4/7(金) 09:05");
  for (int row = 0; row < 4; ++row) picture.put(7 + row, 36, figure[row]);
  return picture;
}

bool has_rumo_scene(const std::vector<std::string>& screen) {
  return screen.size() >= 8 && screen[7].find("ﾛ.Oﾛ") != std::string::npos;
}

TEST(EndToEnd, FirstFrameShowsTheSceneAsLaidOut) {
  TmuxSession session(slow_run());
  const ScreenPicture expected = scene_with_figure({"   _｡｡_  ", "   .┴.  ", "    ■    ", "   /■ﾟ   "});
  const auto screen =
      session.wait_for_screen([&](const std::vector<std::string>& s) { return s == expected.rows(); });
  EXPECT_EQ(screen, expected.rows());
  EXPECT_FALSE(session.cursor_visible());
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

struct ExitCase {
  const char* name;
  std::vector<std::string> keys;  // tmux key names; empty: a signal instead
  int signo;
  int status;
  const char* left_on_screen;  // a text the screen shows afterwards, or ""
};

class ExitPaths : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitPaths, EndAsTheUserExpectsAndGiveTheTerminalBack) {
  const ExitCase& c = GetParam();
  TmuxSession session(slow_run());
  session.wait_for_screen(has_rumo_scene);
  if (c.keys.empty()) {
    session.signal_rumo(c.signo);
  } else {
    session.send_keys(c.keys);
  }
  EXPECT_EQ(session.wait_for_exit(), c.status);
  const std::string all = joined(session.screen());
  EXPECT_NE(all.find(c.left_on_screen), std::string::npos) << all;
  EXPECT_EQ(session.stty_after(), session.stty_before());
  EXPECT_TRUE(session.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ExitPaths,
    ::testing::Values(ExitCase{"BannerKey", {"x"}, 0, 0, "RUMO v1.01 by VELTA"},
                      ExitCase{"CtrlC", {"C-c"}, 0, 0, "^C"},
                      ExitCase{"Sigterm", {}, SIGTERM, 128 + SIGTERM, "ﾛ.Oﾛ"},
                      ExitCase{"Sighup", {}, SIGHUP, 128 + SIGHUP, "ﾛ.Oﾛ"},
                      ExitCase{"Sigint", {}, SIGINT, 128 + SIGINT, "ﾛ.Oﾛ"},
                      ExitCase{"Sigquit", {}, SIGQUIT, 128 + SIGQUIT, "ﾛ.Oﾛ"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EndToEnd, BannerKeyClearsTheScreenFirst) {
  TmuxSession session(slow_run());
  session.wait_for_screen(has_rumo_scene);
  session.send_keys({"x"});
  ASSERT_EQ(session.wait_for_exit(), 0);
  const std::string all = joined(session.screen(), "");
  // Nothing but the banner (which stands wherever the cursor was) is left.
  EXPECT_EQ(all.find_first_not_of(' '), all.find("RUMO v1.01 by VELTA"));
  EXPECT_EQ(all.substr(all.find("RUMO")), "RUMO v1.01 by VELTA");
}

// A stop gives the terminal back to the shell; `fg` takes it again.
TEST(EndToEnd, StopAndContinue) {
  TmuxOptions options = slow_run();
  options.job_control = true;
  TmuxSession session(options);
  session.wait_for_screen(has_rumo_scene);
  const std::string raw = session.stty_now();
  ASSERT_NE(raw, session.stty_before());
  session.signal_rumo(SIGTSTP);
  ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }));
  EXPECT_EQ(session.stty_now(), session.stty_before());
  EXPECT_TRUE(session.cursor_visible());
  session.continue_job();
  EXPECT_TRUE(session.wait_for([&] { return !session.stopped() && session.stty_now() == raw; }));
  EXPECT_FALSE(session.cursor_visible());
  EXPECT_TRUE(session.running());
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(session.stty_after(), session.stty_before());
}

}  // namespace
}  // namespace rumo::testing
