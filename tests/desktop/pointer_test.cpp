// rumo --mouse on a desktop: moving the pointer over the terminal ends it
// with the banner, as a key does, and leaves no pointer mode on; the
// terminal opening under the pointer does not.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop_terminal.h"
#include "platform/fakes/terminal_model.h"
#include "platform/screen/escape_sequences.h"
#include "polling.h"
#include "rumo_writes.h"
#include "scene_texts.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kDeadline{20000};
constexpr int kPointerModes[] = {1000, 1002, 1003, 1006};

class PointerWakes : public ::testing::TestWithParam<const char*> {};

TEST_P(PointerWakes, AMoveOverTheTerminalEndsRumoWithTheBanner) {
  TempFolder folder;
  const auto terminal = desktop_terminal(GetParam(), folder.path(), {"PATH=" + std::string(getenv("PATH"))});
  const std::string log = terminal->writable_dir() + "/rumo-writes";
  const std::string status = terminal->writable_dir() + "/rumo-status";
  std::string command = "env RUMO_TICKS_PER_SECOND=20";
  // Each assignment is quoted whole, so a blank in a path does not split it for the shell.
  for (const std::string& variable : write_log_env(terminal->write_log_library(), log)) {
    command += " " + shell_quote(variable);
  }
  // The status is written only after rumo has ended, so text in that file is the sign of its end.
  // The sleep then takes the shell's place and keeps the terminal's command running.
  terminal->start(command + " " + shell_quote(terminal->rumo()) + " --mouse; echo $? > " + shell_quote(status) +
                  "; exec sleep 600");
  // The pointer must not move before the scene is drawn, or the test would not show that rumo was
  // running when it was woken.
  ASSERT_TRUE(poll_until([&] { return bytes_logged(log).find(kStripCharacter) != std::string::npos; }, kDeadline))
      << "rumo drew no scene";
  ASSERT_EQ(read_file(status), "") << "rumo ended before the pointer moved";

  terminal->move_pointer();
  ASSERT_TRUE(poll_until([&] { return !read_file(status).empty(); }, kDeadline)) << "rumo did not end";
  EXPECT_EQ(read_file(status), "0\n");
  const std::string bytes = bytes_logged(log);
  EXPECT_TRUE(bytes.starts_with(std::string(kAlternateScreenOn) + std::string(kPointerReportsOn)));
  // The search for the banner starts where the alternate screen is left, so one written before
  // that does not count. With no such switch the inner find gives npos, and the outer one then
  // finds nothing either.
  EXPECT_NE(bytes.find(kBanner, bytes.find(kAlternateScreenOff)), std::string::npos);
  // The model takes in the whole log from the first byte, so a mode switched on and not off again
  // is still on at the end.
  TerminalModel model(kTerminalRows, kTerminalColumns);
  model.write(bytes);
  for (const int mode : kPointerModes) EXPECT_FALSE(model.mode_on(mode)) << mode;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PointerWakes, ::testing::Values("xterm", "foot"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace rumo::testing
