// The real platform on a pseudo-terminal: a forked child drives it, the
// parent plays the terminal.
#include "platform/real_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/screen/escape_sequences.h"
#include "platform/screen/width_probe.h"
#include "polling.h"
#include "pty_child.h"
#include "scene/double_byte_characters.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// Converts one character. iconv moves out_ptr past what it wrote, so the result is the bytes from
// out up to it. 16 bytes are ample, as a CP932 character takes at most a few in UTF-8.
std::string utf8_of(SjisText sjis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  char out[16];
  // iconv takes a pointer to non-const input but does not write through it.
  char* in = const_cast<char*>(sjis.data());
  std::size_t in_left = sjis.size();
  char* out_ptr = out;
  std::size_t out_left = sizeof out;
  iconv(cd, &in, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  return std::string(out, out_ptr);
}

TEST(RealPlatform, ConsolePositionsAndTheClearActOnTheTerminalAndTheTerminalComesBack) {
  PtyChild child([](RealPlatform& p) {
    p.console_locate(9, 40);
    p.bios_write("ab");
    // Sends "ab" before the clear, so that the clear has something to wipe.
    p.pace_tick();
    p.console_clear();
    p.console_locate(10, 5);
    p.bios_write("cd");
  });
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  const std::vector<std::string> screen = screen_of(child.output());
  // Positions count from 1 and the rows here from 0: row 9 is screen[8], which the clear has
  // emptied, and column 5 of row 10 follows four blanks.
  EXPECT_EQ(screen[8], "");
  EXPECT_EQ(screen[9], "    cd");
  // On a terminal the cursor goes home with the clear.
  EXPECT_NE(child.output().find(std::string(kClearScreen) + std::string(kCursorHome)), std::string::npos);
  EXPECT_TRUE(child.output().starts_with(kTakeBytes));
  EXPECT_TRUE(ends_with(child.output(), kGiveBackBytes)) << ::testing::PrintToString(child.output());
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

TEST(RealPlatform, BiosCallsTakeTheLowBitsAndSetTheCursorMode) {
  PtyChild child([](RealPlatform& p) {
    p.bios_set_cursor_mode(1);
    p.bios_locate(8, 53);
    p.bios_write("ab\xA1");
    p.pace_tick();
    // Only the low byte of each counts: 259 becomes row 3 and 519 column 7, so the "x" stands in
    // screen[2] after six blanks.
    p.bios_locate(256 + 3, 512 + 7);
    p.bios_write("x");
    p.bios_set_cursor_mode(0);
  });
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  const std::string& out = child.output();
  const std::vector<std::string> screen = screen_of(out);
  // The byte A1 is a half-width character in Shift-JIS, U+FF61, which is three bytes in UTF-8 but
  // one column on the screen.
  EXPECT_EQ(screen[7], std::string(52, ' ') + "ab\xEF\xBD\xA1");
  EXPECT_EQ(screen[2], "      x");
  // Mode 1 hides the cursor, and the show is searched for only from there on, so that the order
  // counts as well.
  const std::size_t hidden = out.find(kHideCursor);
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_NE(out.find(kShowCursor, hidden), std::string::npos);
}

struct WidthCase {
  const char* name;
  int answer_width;  // 0: the terminal does not answer
};

class DoubleByteWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DoubleByteWidth, EveryCharacterOfTheSceneCoversTwoColumns) {
  const auto characters = scene_double_byte_characters();
  ChildOptions options;
  options.probe_characters.assign(characters.begin(), characters.end());
  options.answer_width = GetParam().answer_width;
  PtyChild child(
      [&](RealPlatform& p) {
        // All characters go to the same place with a tick each, so each has to be sent on its own
        // and none merges with its neighbour.
        for (SjisText c : characters) {
          p.bios_locate(5, 10);
          p.bios_write(c);
          p.pace_tick();
        }
      },
      options);
  ASSERT_TRUE(exited_with(child.wait_exit(), 0));
  const std::string& out = child.output();
  // The request for a cursor report, from whose answer the width is measured.
  const std::size_t probe = out.find("\x1b[6n");
  // The characters also appear in the probe itself, so the drawing is looked for only after its
  // cleanup.
  const std::size_t cleanup = out.find(width_probe_cleanup(2));
  ASSERT_NE(probe, std::string::npos);
  ASSERT_NE(cleanup, std::string::npos);
  std::string expected;
  for (SjisText c : characters) {
    // Each goes out with its tick, over the one before.
    const std::string glyph = utf8_of(c);
    // A terminal that moves one column for the character gets a space after it, to cover the
    // second column.
    bool narrow = GetParam().answer_width == 1;
    if (GetParam().answer_width == 0) {
      // The C library's width counts.
      const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
      // uselocale changes this thread alone, and mbrtowc and wcwidth both follow it. The previous
      // locale is put back before the new one is freed, as a locale in use must not be.
      const locale_t previous = uselocale(utf8);
      wchar_t wide = 0;
      std::mbstate_t state{};
      std::mbrtowc(&wide, glyph.data(), glyph.size(), &state);
      narrow = wcwidth(wide) != 2;
      uselocale(previous);
      freelocale(utf8);
    }
    // One character adds its position, its bytes and perhaps the space. The whole is then searched
    // for as one string, so a stray byte between two characters fails the test.
    expected += "\x1b[5;10H" + glyph + (narrow ? " " : "");
  }
  EXPECT_NE(out.find(expected, cleanup), std::string::npos);
}

const WidthCase kWidthAnswers[] = {
    {"One", 1},
    {"Two", 2},
    {"None", 0},
};

INSTANTIATE_TEST_SUITE_P(Answers, DoubleByteWidth, ::testing::ValuesIn(kWidthAnswers),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RealPlatform, WithoutAnAnswerTheLibraryWidthPadsOnlyNarrowCharacters) {
  ChildOptions options;
  options.probe_characters = {kBlackSquare, kSunday};
  options.answer_width = 0;
  PtyChild child(
      [](RealPlatform& p) {
        p.bios_write(kBlackSquare);
        p.bios_write(kSunday);
      },
      options);
  ASSERT_TRUE(exited_with(child.wait_exit(), 0));
  // The square is one column wide to the C library and gets a space; the kanji is two wide and
  // gets none.
  EXPECT_NE(child.output().find("\xE2\x96\xA0 \xE6\x97\xA5"), std::string::npos);
}

TEST(RealPlatform, KeysAreReadFromTheTerminal) {
  ChildOptions options;
  // The body polls for one key a tick, so a high rate keeps the test short.
  options.env["RUMO_TICKS_PER_SECOND"] = "1000";
  PtyChild child(echo_keys_until_q, options);
  ASSERT_TRUE(child.read_until("ready"));
  // An arrow key, DEL, a UTF-8 character, a late cursor report, Ctrl-C
  // before break checking, a plain letter.
  child.write("\x1b[A\x7f\xC3\xA9\x1b[5;7R\x03x");
  // 120 is the "x", sent last, so everything before it has been handled by now.
  ASSERT_TRUE(child.read_until("[120]")) << ::testing::PrintToString(child.output());
  child.write("q");
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  // The arrow key and DEL account for the two 27s, and the two bytes C3 A9 make one key, 233. The
  // cursor report leaves no trace between 233 and 3, and 113 is the closing "q".
  EXPECT_EQ(screen_of(child.output())[0], "ready[27][27][233][3][120][113]") << child.output();
}

TEST(RealPlatform, KeysFromAPipeEndWithIt) {
  ChildOptions options;
  // Puts a pipe holding just "ab" in place of standard input. The write end has to be closed here,
  // or the pipe would never come to its end. Status 98 tells a failed set-up from the platform's
  // own exits.
  options.before = [] {
    int fds[2];
    if (pipe(fds) != 0 || ::write(fds[1], "ab", 2) != 2) _exit(98);
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
  };
  PtyChild child(
      [](RealPlatform& p) {
        std::string keys;
        // Two polls find the keys and three find the end of the pipe, each of those a "-". A poll
        // that waited at the end would hang the child.
        for (int i = 0; i < 5; ++i) keys += p.poll_key() ? static_cast<char>(p.last_key()) : '-';
        p.write_stdout("keys:" + keys);
      },
      options);
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  EXPECT_NE(child.output().find("keys:ab---"), std::string::npos);
}

TEST(RealPlatform, CtrlCWritesCaretCAndEndsWithStatusZero) {
  PtyChild child([](RealPlatform& p) {
    // Without this Ctrl-C is an ordinary key with code 3, as in the test of keys above.
    p.enable_break_checking();
    p.bios_set_cursor_mode(1);
    echo_keys_until_q(p);
  });
  ASSERT_TRUE(child.read_until("ready"));
  child.write("\x03");
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  const std::string& out = child.output();
  // The "^C" has to be written while the scene is still up, before the cursor and the user's
  // screen come back.
  EXPECT_TRUE(ends_with(out, "^C" + kWayOut)) << ::testing::PrintToString(out);
  EXPECT_EQ(screen_of(out)[0], "ready^C");
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

TEST(RealPlatform, MissingComspecEndsWithTheMessageAndStatusOne) {
  ChildOptions options;
  options.env["COMSPEC"] = std::nullopt;
  // As a key runs it: on a cleared screen, whose last words the message is.
  PtyChild child(
      [](RealPlatform& p) {
        p.console_clear();
        p.run_command("OASYS");
      },
      options);
  // The message has to follow the give-back bytes: written before them, it would vanish with the
  // alternate screen.
  EXPECT_TRUE(exited_with(child.wait_exit(), 1));
  // The terminal adds its own carriage return before the line feed.
  EXPECT_NE(child.output().find(std::string(kGiveBackBytes) + "環境変数\"COMSPEC\"が有りません。\r\r\n\a"),
            std::string::npos)
      << ::testing::PrintToString(child.output());
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

TEST(RealPlatform, BadTickRateIsRefusedBeforeTheTerminalIsTouched) {
  ChildOptions options;
  // One above the highest rate allowed.
  options.env["RUMO_TICKS_PER_SECOND"] = "100001";
  PtyChild child([](RealPlatform&) {}, options);
  EXPECT_TRUE(exited_with(child.wait_exit(), 1));
  // The whole output is compared, so a single byte sent to take the terminal would fail this. The
  // terminal turns the line feed into "\r\n".
  EXPECT_EQ(child.output(), "rumo: RUMO_TICKS_PER_SECOND must be a whole number from 0 to 100000, not \"100001\"\r\n");
}

class Commands : public TempDir {};

TEST_F(Commands, AnInterpreterThatCannotStartShowsNothing) {
  const std::string not_executable = dir_ + "/plain";
  std::ofstream(not_executable) << "echo no\n";
  // A file that is not there, a folder, a file without execute permission and a bare name that no
  // folder holds: each fails to start in its own way.
  for (const std::string& comspec : {dir_ + "/missing", dir_, not_executable, std::string("no-such-interpreter")}) {
    ChildOptions options;
    options.env["COMSPEC"] = comspec;
    PtyChild child(
        [](RealPlatform& p) {
          p.write_stdout("before|");
          p.run_command("OASYS");
          p.write_stdout("|after");
        },
        options);
    EXPECT_TRUE(exited_with(child.wait_exit(), 0)) << comspec;
    // Nothing between what went before and the terminal taken again.
    const std::string& out = child.output();
    const std::size_t before = out.find("before|");
    ASSERT_NE(before, std::string::npos) << comspec;
    // 7 is the length of "before|", so the bytes that take the terminal must follow it at once.
    EXPECT_EQ(out.substr(before + 7, kTakeBytes.size()), kTakeBytes) << comspec;
    // The two halves meet on one row, so the text goes on where it stopped before the command.
    EXPECT_EQ(screen_of(out)[0], "before||after") << comspec;
  }
}

TEST_F(Commands, TheShellRunsInACookedTerminalAndRawModeIsBackAfterIt) {
  ChildOptions options;
  options.env["COMSPEC"] = "/bin/sh";
  // The results go to files, which keeps them apart from the terminal's output; stty still reads
  // its settings from the terminal on standard input.
  const std::string command = "stty -a > " + dir_ + "/stty; echo ran > " + dir_ + "/out";
  PtyChild child(
      [&](RealPlatform& p) {
        p.run_command(command);
        p.write_stdout("back");
        echo_keys_until_q(p);
      },
      options);
  // "ready" is written only after run_command has returned, so both files can be read from here
  // on.
  ASSERT_TRUE(child.read_until("ready"));
  EXPECT_EQ(read_file(dir_ + "/out"), "ran\n");
  const std::string stty = read_file(dir_ + "/stty");
  // stty shows a setting that is off with a minus, as in "-icanon", so the space in front matters.
  // The space after "echo" keeps "echoe" and "echok" from matching.
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
  EXPECT_TRUE(is_raw(child.settings()));
  child.write("q");
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

TEST_F(Commands, TheInterpreterGetsDashCAndTheCommandWhole) {
  const std::string recorder = dir_ + "/recorder";
  // printf repeats its format for each argument, so every argument shows in brackets of its own.
  std::ofstream(recorder) << "#!/bin/sh\nprintf '[%s]' \"$@\" > " << dir_ << "/args\n";
  chmod(recorder.c_str(), 0755);
  ChildOptions options;
  options.env["COMSPEC"] = recorder;
  PtyChild child([](RealPlatform& p) { p.run_command("-n  'a b' \"c\""); }, options);
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  // The "--" keeps a command that begins with "-" from being read as an option. The double space
  // and the quotes arrive untouched in a single argument.
  EXPECT_EQ(read_file(dir_ + "/args"), "[-c][--][-n  'a b' \"c\"]");
}

TEST(RealPlatform, ACrashGivesTheTerminalBackFromTheHandler) {
  PtyChild child([](RealPlatform& p) {
    p.bios_set_cursor_mode(1);
    p.write_stdout("ready");
    p.pace_tick();
    std::raise(SIGSEGV);
  });
  // The child must still die of the signal: a handler that restored the terminal and then exited
  // would fail here.
  EXPECT_TRUE(killed_by(child.wait_exit(), SIGSEGV));
  EXPECT_TRUE(ends_with(child.output(), "ready" + kWayOut));
  EXPECT_TRUE(same_settings(child.settings(), child.settings_before()));
}

TEST(RealPlatform, AHangUpEndsTheProgramAsSighupDoes) {
  PtyChild child(echo_keys_until_q);
  ASSERT_TRUE(child.read_until("ready"));
  // Closing the master hangs up the terminal, for which the kernel sends SIGHUP to the session's
  // leader, the child.
  child.close_master();
  EXPECT_TRUE(killed_by(child.wait_exit(), SIGHUP));
}

TEST(RealPlatform, SigtstpGivesTheTerminalBackAndTakesItAgainAfter) {
  PtyChild child([](RealPlatform& p) {
    p.bios_set_cursor_mode(1);
    echo_keys_until_q(p);
  });
  ASSERT_TRUE(child.read_until("ready"));
  // The search starts here, so the bytes that first took the terminal do not count.
  const std::size_t mark = child.output().size();
  // The child leads a session of its own, where the kernel discards the stop
  // itself; what shows is the terminal given back and taken again, and the
  // picture drawn again with the modes it is drawn with.
  child.signal(SIGTSTP);
  ASSERT_TRUE(child.read_until(
      std::string(kGiveBackBytes) + std::string(kTakeBytes) + std::string(kDrawingModes) + std::string(kClearScreen),
      mark));
  EXPECT_TRUE(is_raw(child.settings()));
  child.write("q");
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
}

// Resizes that come while a send waits for room are acted on once it is
// over: one repaint, however many came.
TEST(RealPlatform, ResizesDuringASendMakeOneRepaintAfterIt) {
  PtyChild child([](RealPlatform& p) {
    p.pace_tick();
    // Full, so that the frame's send waits for room.
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK);
    // Byte by byte until the terminal refuses one, which leaves no room at all; the parent reads
    // nothing meanwhile.
    while (write(tty, ".", 1) > 0) {
    }
    close(tty);
    p.bios_locate(3, 4);
    p.bios_write("frame");
    p.pace_tick();
  });
  // Asleep now means that the send of "frame" is waiting for room.
  ASSERT_TRUE(child.wait_until_asleep());
  // Each taken by the send's wait, which then waits again, before the next
  // comes: three resizes, not one of three merged.
  for (int i = 0; i < 3; ++i) {
    child.signal(SIGWINCH);
    // A signal that comes while one of its kind is pending merges with it, so the next is sent
    // only once this one has been taken.
    ASSERT_TRUE(poll_until([&] { return !signal_pending(child.pid(), SIGWINCH); }, std::chrono::seconds(5)));
    ASSERT_TRUE(child.wait_until_asleep());
  }
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  const std::string& out = child.output();
  // Searching from "frame" leaves out clears made before it. The first one after it is the
  // repaint, and a second would mean that the resizes were acted on one by one.
  const std::size_t repaint = out.find(kClearScreen, out.find("frame"));
  ASSERT_NE(repaint, std::string::npos) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find(kClearScreen, repaint + 1), std::string::npos) << ::testing::PrintToString(out);
}

class Redirected : public TempDir {};

TEST_F(Redirected, StdoutToAFileGetsTheConsoleBytesAndTheTerminalTheDrawing) {
  const std::string file = dir_ + "/stdout";
  ChildOptions options;
  // Only descriptor 1 moves to the file, so the child still has its terminal to draw on.
  options.before = [&] {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
  };
  PtyChild child(
      [](RealPlatform& p) {
        p.console_locate(9, 40);
        p.console_clear();
        p.bios_locate(3, 4);
        p.bios_write("ab");
        p.write_stdout("RUMO v1.01 by VELTA");
      },
      options);
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  // In the file the clear stands alone, without the move home that follows it on a terminal, and
  // the drawing of "ab" is absent.
  EXPECT_EQ(read_file(file), "\x1b[9;40H\x1b[2JRUMO v1.01 by VELTA");
  EXPECT_NE(child.output().find("\x1b[3;4Hab"), std::string::npos);
  EXPECT_TRUE(child.output().starts_with(kTakeBytes));
  EXPECT_TRUE(ends_with(child.output(), kGiveBackBytes));
}

}  // namespace
}  // namespace rumo::testing
