// How rumo treats the terminal it runs in: launch, redirection, a narrow
// window, and the encodings of the locales it suits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "japanese_locales.h"
#include "platform/screen/escape_sequences.h"
#include "platform/screen/width_probe.h"
#include "platform/startup/command_line.h"
#include "platform/startup/shown_safely.h"
#include "pty_child.h"
#include "screen_picture.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// The real rumo on a bare pty, which never answers the width probe; `env`
// on top of the test's own environment.
ChildOptions bare_pty(const std::map<std::string, std::string>& env) {
  ChildOptions options;
  options.env.insert(env.begin(), env.end());
  options.answer_width = 0;
  return options;
}

bool ends_by_sigterm(PtyChild& rumo) {
  rumo.signal(SIGTERM);
  const int status = rumo.wait_exit();
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

// The scene is set up before the first tick, and the first tick flushes it
// and goes straight on to the clock line and the first frame, so the launch
// picture is seen in the order of the bytes rather than on a screen.
TEST(Terminal, LaunchDrawsStarsAndStripsBeforeTheClockAndTheRider) {
  auto env = pinned_clock();
  env.insert({{"LANG", "C.UTF-8"}, {"TERM", "xterm"}, {"RUMO_TICKS_PER_SECOND", "1"}, {"PATH", "/usr/bin:/bin"}});
  PtyChild rumo(tested_rumo(), bare_pty(env));
  const std::string saddle = "_\uFF61\uFF61_";  // "_｡｡_", the lone cycle's top line
  ASSERT_TRUE(rumo.read_until(saddle));
  const std::string& bytes = rumo.output();
  const std::string clock_line = "1995/4/7(\u91D1) 09:05";
  const std::size_t clock = bytes.find(clock_line);
  ASSERT_NE(clock, std::string::npos);
  // What the terminal shows before the first tick's clock line goes out. No
  // answer to the width probe on a bare pty: both characters are padded.
  const std::vector<std::string> launch = screen_of(bytes.substr(0, clock));
  EXPECT_EQ(launch[0], "");
  EXPECT_EQ(launch[1], "                             *             \u2606  \u2025          *");
  EXPECT_EQ(launch[3], "           *                                     *             *");
  EXPECT_EQ(launch[7],
            "        . \uFF9BO..\uFF9B. \uFF9B.O\uFF9B\uFF61..\uFF9B..\uFF61                         "
            ".O.\uFF9B\uFF61 ..\uFF9B. O\uFF9B.\uFF61O.\uFF9B");
  for (int row : {4, 5, 6, 8, 9}) EXPECT_EQ(launch[row], "") << "row " << row + 1;
  EXPECT_EQ(screen_of(bytes.substr(0, bytes.find(saddle)))[0], clock_line);
  EXPECT_GT(bytes.find(saddle), clock);
  EXPECT_TRUE(ends_by_sigterm(rumo));
}

TEST(Terminal, HelpAndVersionWriteTheirTextAndTouchNothingElse) {
  for (const auto& [option, text] : {
           std::pair{"--help", kUsageText},
           std::pair{"--version", kVersionText},
       }) {
    ChildOptions options;
    options.args = {option};
    PtyChild rumo(tested_rumo(), options);
    EXPECT_TRUE(exited_with(rumo.wait_exit(), 0)) << option;
    std::string on_terminal;  // the terminal's own line ends
    for (char c : text) on_terminal += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(rumo.output(), on_terminal);
    EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before())) << option;
  }
}

TEST(Terminal, RedirectedStdoutTakesTheConsoleSequencesAndTheBanner) {
  TmuxOptions options;
  // Fast enough to reach the first ride steps, whose wheel rows are
  // positioned through the console, within a second.
  options.env = {{"RUMO_TICKS_PER_SECOND", "1000"}};
  const TempFolder folder;
  const std::string file = folder.path() + "/stdout";
  options.suffix = "> " + shell_quote(file);
  TmuxSession redirected(options);
  ASSERT_TRUE(redirected.wait_for([&] { return read_file(file).find("\x1b[10;40H") != std::string::npos; }));
  // The drawing itself still reaches the terminal.
  EXPECT_TRUE(redirected.wait_for_text(2, "☆"));
  redirected.send_keys({"x"});
  EXPECT_EQ(redirected.wait_for_exit(), 0);
  const std::string bytes = read_file(file);
  EXPECT_EQ(bytes.substr(0, 4), "\x1b[2J");
  EXPECT_NE(bytes.find("\x1b[9;40H"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[10;40H"), std::string::npos);
  ASSERT_GE(bytes.size(), 23u);
  EXPECT_EQ(bytes.substr(bytes.size() - 23), "\x1b[2JRUMO v1.01 by VELTA");
  // Nothing but console sequences and the banner goes to standard output.
  EXPECT_EQ(bytes.find("\x1b[?"), std::string::npos);
  EXPECT_EQ(redirected.stty_after(), redirected.stty_before());
  EXPECT_TRUE(redirected.cursor_visible());
}

TEST(Terminal, NarrowWindowCutsLinesAtTheEdgeAndResizingIsNoKey) {
  TmuxOptions options;
  options.width = 40;
  options.env = {{"RUMO_TICKS_PER_SECOND", "1000"}};
  TmuxSession session(options);
  // Past the mount, into the ride: the ripple line reaches column 66.
  const auto screen =
      session.wait_for_screen([](const auto& s) { return s.size() >= 11 && s[10].find('~') != std::string::npos; });
  ASSERT_GE(screen.size(), 11u);
  EXPECT_EQ(screen[2], "") << joined(screen);  // row 2 runs to column 63: nothing wrapped onto row 3
  for (std::size_t row = 11; row < screen.size(); ++row) EXPECT_EQ(screen[row], "") << "row " << row + 1;
  session.resize(60, 20);
  session.resize(80, 25);
  // The right strip, from column 53, beyond the narrow window's edge: more
  // characters than that in the row, which no wide one makes fewer columns.
  const auto right_strip_back = [](const auto& s) {
    return s.size() >= 8 && std::count_if(s[7].begin(), s[7].end(), [](char c) { return (c & 0xC0) != 0x80; }) > 52;
  };
  EXPECT_TRUE(right_strip_back(session.wait_for_screen(right_strip_back))) << joined(session.screen());
  EXPECT_TRUE(session.running());
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(session.stty_after(), session.stty_before());
}

// rumo's own bytes in the Japanese locales.
class Locales : public JapaneseLocales {
 protected:
  static std::map<std::string, std::string> env(const std::string& locale) {
    return {{"LOCPATH", locpath_},
            {"LC_ALL", locale},
            {"TERM", "xterm"},
            {"RUMO_TICKS_PER_SECOND", "1"},
            {"PATH", "/usr/bin:/bin"}};
  }
};

struct LocaleCase {
  const char* name;
  const char* locale;
  std::string star_line;  // "☆ ‥" of row 2 as the terminal receives it
  std::string katakana;   // "ﾛ.O" of the left strip
};

class LocaleBytes : public Locales, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleBytes, TextsReachTheTerminalInItsEncoding) {
  PtyChild rumo(tested_rumo(), bare_pty(env(GetParam().locale)));
  EXPECT_TRUE(rumo.read_until(GetParam().star_line)) << GetParam().locale;
  EXPECT_TRUE(rumo.read_until(GetParam().katakana));
  EXPECT_TRUE(ends_by_sigterm(rumo));
}

const LocaleCase kLocales[] = {
    {"ShiftJis", "ja_JP.SJIS", "\x81\x99 \x81\x64", "\xDB.O"},
    {"EucJp", "ja_JP.eucJP", "\xA1\xF9 \xA1\xC5", "\x8E\xDB.O"},
    // No width answer comes from a bare pty, so the C library's widths
    // hold: both characters are drawn one column wide and padded.
    {"CLocaleAsUtf8", "C", "\xE2\x98\x86  \xE2\x80\xA5 ", "\xEF\xBE\x9B.O"},
};

INSTANTIATE_TEST_SUITE_P(Encodings, LocaleBytes, ::testing::ValuesIn(kLocales),
                         [](const auto& p) { return std::string(p.param.name); });

// Told the width of an ambiguous-width character, as GNU screen's blanker
// must be, rumo asks nothing and draws as a terminal's answers would make it.
class AmbiguousWidth : public ::testing::TestWithParam<int> {};

TEST_P(AmbiguousWidth, IsToldInsteadOfAskedAndDrawsAsTheAnswersWould) {
  auto env = pinned_clock();
  env.insert({{"TERM", "xterm"}, {"RUMO_TICKS_PER_SECOND", "1"}, {"PATH", "/usr/bin:/bin"}});
  const std::string saddle = "_\uFF61\uFF61_";
  ChildOptions told = bare_pty(env);
  told.env["RUMO_AMBIGUOUS_WIDTH"] = std::to_string(GetParam());
  PtyChild told_rumo(tested_rumo(), told);
  ASSERT_TRUE(told_rumo.read_until(saddle));
  EXPECT_EQ(told_rumo.output().find("\x1b[6n"), std::string::npos);

  ChildOptions asked = bare_pty(env);
  asked.ambiguous_answer = GetParam();
  PtyChild asked_rumo(tested_rumo(), asked);
  ASSERT_TRUE(asked_rumo.read_until(saddle));
  const std::string& probed = asked_rumo.output();
  const std::string cleanup = width_probe_cleanup(2);
  const std::size_t after_probe = probed.find(cleanup);
  ASSERT_NE(after_probe, std::string::npos);
  const std::string scene = probed.substr(after_probe + cleanup.size());
  // The told one sets the modes it draws with first; the asked one, before
  // the probe's cleanup.
  ASSERT_EQ(told_rumo.output().substr(kTakeBytes.size(), kDrawingModes.size()), kDrawingModes);
  const std::string drawn = told_rumo.output().substr(kTakeBytes.size() + kDrawingModes.size());
  const std::size_t end = std::min(scene.find(saddle), drawn.find(saddle));
  EXPECT_EQ(drawn.substr(0, end), scene.substr(0, end));
  EXPECT_TRUE(ends_by_sigterm(told_rumo));
  EXPECT_TRUE(ends_by_sigterm(asked_rumo));
}

INSTANTIATE_TEST_SUITE_P(Columns, AmbiguousWidth, ::testing::Values(1, 2),
                         [](const auto& p) { return p.param == 1 ? std::string("One") : std::string("Two"); });

class BadAmbiguousWidth : public ::testing::TestWithParam<std::string> {};

TEST_P(BadAmbiguousWidth, IsRefusedBeforeTheTerminalIsTouched) {
  ChildOptions options;
  options.env["RUMO_AMBIGUOUS_WIDTH"] = GetParam();
  PtyChild rumo(tested_rumo(), options);
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 1));
  EXPECT_EQ(rumo.output(),
            "rumo: RUMO_AMBIGUOUS_WIDTH must be 1 or 2, the columns the terminal gives an "
            "ambiguous-width character, not \"" +
                shown_safely(GetParam()) + "\"\r\n");
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

const std::string kBadAmbiguousWidths[] = {
    "0",
    "3",
    "",
    "one",
    "1 ",
    "\x1b[2J",
};

INSTANTIATE_TEST_SUITE_P(Values, BadAmbiguousWidth, ::testing::ValuesIn(kBadAmbiguousWidths),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

}  // namespace
}  // namespace rumo::testing
