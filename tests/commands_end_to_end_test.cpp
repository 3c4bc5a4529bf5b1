// Keys that hand the terminal to another program, and the command line, with
// the real rumo in a real terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "screen_picture.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// Counts newlines, so a line still being written does not count yet. The tests also rely on 0 for
// a file that was never made.
int count_lines(const std::string& path) {
  const std::string text = read_file(path);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The temporary stream closes the file at the end of its statement, so the script is complete
// before it is made executable. An earlier script of that name is replaced.
void write_script(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

bool scene_is_gone(const std::vector<std::string>& screen) { return !scene_is_showing(screen); }

// The lone cycle of the mount's first frame, which then stands for 120 ticks:
// a key pressed now falls into that wait.
bool first_frame_is_up(const std::vector<std::string>& screen) {
  return scene_is_showing(screen) && screen.size() >= 10 && screen[9].find("/■") != std::string::npos;
}

// A session whose PATH starts with a folder of its own, holding an OASYS that
// records how it was run: whether standard input was a terminal, the terminal
// settings it found, and one line per run.
class HandOver : public ::testing::Test {
 protected:
  TmuxOptions options(std::vector<std::string> args = {}) {
    TmuxOptions o;
    o.env = {{"RUMO_TICKS_PER_SECOND", "2"}, {"COMSPEC", "/bin/sh"}, {"PATH", bin_ + ":/usr/bin:/bin"}};
    o.args = std::move(args);
    return o;
  }
  void SetUp() override {
    std::filesystem::create_directories(bin_);
    write_script(bin_ + "/OASYS",
                 "[ -t 0 ] && echo tty > " + out_ +
                     "/oasys.tty\n"
                     "stty -a > " +
                     out_ +
                     "/oasys.stty\n"
                     "echo run >> " +
                     out_ + "/oasys.count\n");
  }

  // Members are initialised in this order: the folder must exist before root_ refers to its path,
  // and root_ before bin_ and out_ copy it.
  TempFolder folder_;
  const std::string& root_ = folder_.path();
  std::string bin_ = root_ + "/bin";
  std::string out_ = root_;
};

// A command that leaves reverse video, the line-drawing set, a scroll region
// from row 5, origin mode and insert mode set: the picture comes back in its
// place, in ASCII and with no attribute.
TEST_F(HandOver, ACommandsModesAreNotThePictures) {
  TmuxOptions with_modes =
      options({"printf '\\033[7m\\033(0\\033[5;20r\\033[?6h\\033[4h'; : > " + shell_quote(out_ + "/ran")});
  for (const auto& [name, value] : pinned_clock()) with_modes.env[name] = value;
  TmuxSession session(with_modes);
  ASSERT_TRUE(first_frame_is_up(session.wait_for_screen(first_frame_is_up)));
  session.send_keys({"x"});
  // The star line drawn only when the scene is set up, the clock line and
  // the strips, each on its own row.
  const std::string star_line = launch_scene().rows()[3];
  const auto in_place = [&](const std::vector<std::string>& s) {
    return scene_is_showing(s) && s[3] == star_line && s[0].starts_with("1995/4/7");
  };
  const auto back =
      session.wait_for_screen([&](const auto& s) { return std::filesystem::exists(out_ + "/ran") && in_place(s); });
  EXPECT_TRUE(in_place(back)) << joined(back);
  for (const std::string& line : session.screen_with_attributes()) {
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << shell_quote(line);
  }
  EXPECT_TRUE(session.running());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

struct EscapeKey {
  const char* name;
  std::vector<std::string> keys;
};

class EscapeKeys : public HandOver, public ::testing::WithParamInterface<EscapeKey> {};

TEST_P(EscapeKeys, RunOasysOnceInACookedTerminalThenCarryOn) {
  TmuxSession session(options());
  ASSERT_TRUE(first_frame_is_up(session.wait_for_screen(first_frame_is_up)));
  session.send_keys(GetParam().keys);
  // The scene is still up until the key is taken, so it counts as back only once the run has been
  // recorded.
  const auto back = session.wait_for_screen([&](const std::vector<std::string>& s) {
    return count_lines(out_ + "/oasys.count") == 1 && scene_is_showing(s);
  });
  EXPECT_TRUE(scene_is_showing(back));
  EXPECT_EQ(count_lines(out_ + "/oasys.count"), 1);
  EXPECT_EQ(read_file(out_ + "/oasys.tty"), "tty\n");
  const std::string stty = read_file(out_ + "/oasys.stty");
  for (const char* flag : {"icanon", "echo", "isig", "ixon", "opost"}) {
    // stty puts a dash before a flag that is off, so the name must stand between blanks: "-echo"
    // does not match echo.
    EXPECT_TRUE(std::regex_search(stty, std::regex(std::string("(^|\\s)") + flag + "(\\s|$)"))) << flag << "\n" << stty;
  }
  // Carried on where it was: the lone cycle's wait goes on, so no figure is
  // drawn again yet; the clock line comes back with the next tick.
  EXPECT_TRUE(session.wait_for_text(1, "(", std::chrono::seconds(5)));
  EXPECT_EQ(session.row(9), "");
  EXPECT_TRUE(session.running());
  EXPECT_FALSE(session.cursor_visible());
}

const EscapeKey kEscapeKeys[] = {
    {"Escape", {"Escape"}},
    {"Backspace", {"BSpace"}},
    {"ArrowUp", {"Up"}},
    {"F5", {"F5"}},
    {"Delete", {"DC"}},
};

INSTANTIATE_TEST_SUITE_P(Keys, EscapeKeys, ::testing::ValuesIn(kEscapeKeys),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HandOver, CursorIsShownWhileTheOtherProgramRuns) {
  // Announces itself, then waits for the file go, so the terminal stays handed over for as long as
  // the test looks at it.
  write_script(bin_ + "/OASYS", "touch " + out_ + "/started\nwhile [ ! -e " + out_ + "/go ]; do sleep 0.05; done\n");
  TmuxSession session(options());
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.send_keys({"Escape"});
  // rumo clears the screen and shows the cursor before it starts the command, so both can be
  // checked once this file exists.
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(out_ + "/started"); }));
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_TRUE(scene_is_gone(session.screen()));
  std::ofstream(out_ + "/go");
  EXPECT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  EXPECT_FALSE(session.cursor_visible());
}

struct CommandLine {
  const char* name;
  std::vector<std::string> args;
  std::string expected;  // what the command leaves in the file "out"
};

class CommandLines : public HandOver, public ::testing::WithParamInterface<CommandLine> {};

TEST_P(CommandLines, RunAsTypedEachTimeAnotherKeyIsPressed) {
  // A program whose name looks like an option, for the case that passes -n after the end of
  // options.
  write_script(bin_ + "/-n", "echo \"dash-n:$*\" >> " + out_ + "/out\n");
  auto args = GetParam().args;
  for (auto& arg : args) {
    // The search starts again from the front after each replacement, so the path put in must not
    // contain OUT itself.
    for (std::size_t at; (at = arg.find("OUT")) != std::string::npos;) arg.replace(at, 3, out_ + "/out");
  }
  TmuxSession session(options(args));
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  for (int press = 1; press <= 2; ++press) {
    // The second key is more than one byte in UTF-8 but must start the command only once, which
    // the line count and the file's text check.
    session.send_literal(press == 1 ? "a" : "é");
    const auto ran = [&](const auto& s) { return count_lines(out_ + "/out") == press && scene_is_showing(s); };
    ASSERT_TRUE(ran(session.wait_for_screen(ran))) << "press " << press;
  }
  EXPECT_EQ(read_file(out_ + "/out"), GetParam().expected + GetParam().expected);
  EXPECT_TRUE(session.running());
}

const std::string kLongWord(5000, 'k');

const CommandLine kCommandLines[] = {
    {"BlanksAndQuotes", {"printf '%s|%s\\n' \"a  b\" 'c\"d' >> OUT"}, "a  b|c\"d\n"},
    {"SeveralArguments", {"printf", "'%s\\n'", "'one", " two'", ">>", "OUT"}, "one  two\n"},
    {"StartsWithADashAfterTheEndOfOptions", {"--", "-n", "x"}, "dash-n:x\n"},
    {"SeveralKilobytes", {": " + kLongWord + "; echo long >> OUT"}, "long\n"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLines, ::testing::ValuesIn(kCommandLines),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HandOver, WithoutComspecEscEndsWithTheMessage) {
  auto o = options();
  o.env.erase("COMSPEC");
  TmuxSession session(o);
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.send_keys({"Escape"});
  EXPECT_EQ(session.wait_for_exit(), 1);
  // The rows are joined with nothing between them, so that a message wrapped at the edge is still
  // found.
  const std::string all = joined(session.screen(), "");
  EXPECT_NE(all.find("環境変数\"COMSPEC\"が有りません。"), std::string::npos) << all;
  EXPECT_EQ(session.stty_after(), session.stty_before());
  EXPECT_TRUE(session.cursor_visible());
}

// The interpreter says that OASYS is not found on the screen it is lent,
// which rumo emptied for it, and the animation that comes back when it ends
// paints over that at once: the user sees the animation going on.
TEST_F(HandOver, WithoutAnOasysTheAnimationGoesOnOverTheInterpretersComplaint) {
  std::filesystem::remove(bin_ + "/OASYS");
  const std::string shell = bin_ + "/recording-sh";
  write_script(shell, "/bin/sh \"$@\"\necho $? >> " + out_ + "/shell.status\n");
  auto o = options();
  o.env["COMSPEC"] = shell;
  TmuxSession session(o);
  ASSERT_TRUE(first_frame_is_up(session.wait_for_screen(first_frame_is_up)));
  session.send_keys({"Escape"});
  const auto back = session.wait_for_screen(
      [&](const auto& s) { return count_lines(out_ + "/shell.status") == 1 && scene_is_showing(s); });
  EXPECT_EQ(read_file(out_ + "/shell.status"), "127\n") << "OASYS was found";
  EXPECT_TRUE(scene_is_showing(back)) << joined(back);
  const std::string all = joined(back, "");
  EXPECT_EQ(all.find("not found"), std::string::npos) << all;
  // And goes on: the clock line comes back with the next tick, and a key
  // that runs nothing ends it as ever.
  EXPECT_TRUE(session.wait_for_text(1, "("));
  ASSERT_TRUE(session.running());
  session.send_keys({"x"});
  EXPECT_EQ(session.wait_for_exit(), 0);
}

struct Interpreter {
  const char* name;
  const char* comspec;
};

class Interpreters : public HandOver, public ::testing::WithParamInterface<Interpreter> {};

TEST_P(Interpreters, ThatCannotStartShowNothingAndTheAnimationCarriesOn) {
  // Written without a chmod, so it has no execute permission and cannot be started.
  const std::string not_executable = root_ + "/plain-file";
  std::ofstream(not_executable) << "echo hi\n";
  auto o = options();
  std::string comspec = GetParam().comspec;
  if (comspec == "FILE") comspec = not_executable;
  if (comspec == "DIR") comspec = root_;
  o.env["COMSPEC"] = comspec;
  TmuxSession session(o);
  ASSERT_TRUE(first_frame_is_up(session.wait_for_screen(first_frame_is_up)));
  session.send_keys({"Escape"});
  // Set up again: the figure is not drawn until the choreography next draws it.
  const auto rebuilt = [](const auto& s) { return scene_is_showing(s) && !first_frame_is_up(s); };
  // The first frame must be gone too: the scene is already showing before Esc is taken, and that
  // alone would end the wait at once.
  const auto back = session.wait_for_screen(rebuilt);
  EXPECT_TRUE(rebuilt(back)) << joined(back);
  EXPECT_TRUE(session.running());
  EXPECT_EQ(count_lines(out_ + "/oasys.count"), 0);
  const std::string all = joined(back, "");
  // Leaves out the first letter to catch both "Error" and "error".
  EXPECT_EQ(all.find("rror"), std::string::npos) << all;
  EXPECT_EQ(all.find("No such"), std::string::npos) << all;
}

const Interpreter kInterpreters[] = {
    {"MissingFile", "/nonexistent/shell"},
    {"Directory", "DIR"},
    {"NotExecutable", "FILE"},
};

INSTANTIATE_TEST_SUITE_P(Comspec, Interpreters, ::testing::ValuesIn(kInterpreters),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::testing
