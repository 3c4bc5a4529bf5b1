// The README's recipes for the idle screen of an X desktop, run as a user
// meets them: the daemon of the recipe on an X server of the test's own, with
// no window manager, made to find the session idle at once, and the real
// xterm starting the built rumo. Twice in a row, rumo draws, and a key typed
// on the X keyboard ends it and closes the xterm.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "escaped_bytes.h"
#include "platform/screen/escape_sequences.h"
#include "polling.h"
#include "pty_child.h"
#include "readme_lines.h"
#include "scene_texts.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "tmux_session.h"
#include "x_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kDeadline{10000};
// How long an activation has to bring rumo up before it is tried again, as
// a daemon only just started may not be listening yet; sooner when the
// activation said so (xautolock -locknow fails until it finds the daemon).
constexpr milliseconds kActivationTry{2000};
constexpr milliseconds kRefusedActivationTry{200};
// The scene's star line as drawn for a terminal that gives ☆ two columns.
// The stand-in xterm is told to, and the C library gives it one: only
// xterm's answers to the width probe make rumo draw it so.
const std::string kStarsMeasured = "☆ ‥";
// Without a window manager, -fullscreen does nothing: the xterm opens at
// 80 x 24 at the top left, and the keyboard goes to the window under the
// pointer, which starts in the middle of the screen, outside it. The
// recipes' rumo --mouse would end at a move over it: the pointer is put
// there before the xterm opens, and a key ends rumo.
const std::vector<std::string> kPointerOnXterm = {"xdotool", "mousemove", "40", "40"};
const std::vector<std::string> kXtermShown = {"xdotool", "search", "--onlyvisible", "--class", "^XTerm$"};
const std::vector<std::string> kXtermGeometry = {
    "xdotool", "search", "--onlyvisible", "--class", "^XTerm$", "getwindowgeometry"};
constexpr int kXtermColumns = 80;
constexpr int kXtermRows = 24;
// A cell of a monospaced font for text is about half as wide as it is high;
// one that takes the wide advance of a font for Japanese, seven tenths.
constexpr double kWidestCell = 0.6;

struct IdleForm {
  const char* name;
  const char* recipe_start;             // how the README's line begins
  std::vector<std::string> activation;  // makes the X session idle now
  bool needs_logind;
};

void PrintTo(const IdleForm& form, std::ostream* os) { *os << form.name; }

// systemd-logind asked what xss-lock asks it first: the session of a process
// of this test's. Status 0 when it answers.
ShellResult ask_logind() {
  return run_shell_with_errors(
      "dbus-send --system --print-reply --reply-timeout=5000 --dest=org.freedesktop.login1 "
      "/org/freedesktop/login1 org.freedesktop.login1.Manager.GetSessionByPID uint32:" +
      std::to_string(getpid()));
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A cell's width over its height, from the window's size that xdotool gives
// ("Geometry: 564x354"); 0 when it gives none.
double cell_shape(const std::string& said) {
  const std::size_t at = said.find("Geometry: ");
  if (at == std::string::npos) return 0;
  int width = 0, height = 0;
  if (std::sscanf(said.c_str() + at, "Geometry: %dx%d", &width, &height) != 2 || height == 0) return 0;
  return (static_cast<double>(width) / kXtermColumns) / (static_cast<double>(height) / kXtermRows);
}

// A private HOME and PATH finding first a stand-in xterm, which runs the
// real one logging what the program in it writes, a file for each start,
// then the built rumo, which runs at a slow pace so that its drawing does not
// load the machine.
class XIdleScreen : public ::testing::TestWithParam<IdleForm> {
 protected:
  void SetUp() override {
    if (GetParam().needs_logind) {
      const ShellResult logind = ask_logind();
      ASSERT_NE(logind.status, 127) << "no dbus-send, Debian's dbus-bin, to ask systemd-logind";
      if (logind.status != 0) {
        GTEST_SKIP() << "systemd-logind does not answer (" << logind.output.substr(0, logind.output.find('\n'))
                     << "): without it xss-lock starts its command once and then aborts";
      }
    }
    const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    const std::string xterm = find_program("xterm", path);
    ASSERT_NE(xterm, "") << "no xterm on PATH: Debian's xterm package is needed";
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(home_);
    const std::string stand_in = bin_ + "/xterm";
    const std::string starts = shell_quote(root_ + "/starts");
    std::ofstream(stand_in) << "#!/bin/sh\n"
                            << "n=$(( $(cat " << starts << " 2>/dev/null || echo 0) + 1 ))\n"
                            << "echo $n > " << starts << "\n"
                            << "exec " << shell_quote(xterm) << " -xrm 'XTerm*cjkWidth: true' -l -lf "
                            << shell_quote(root_) << "/xterm-$n.log \"$@\"\n";
    chmod(stand_in.c_str(), 0755);
    const std::string build_dir = std::filesystem::path(tested_rumo()).parent_path().string();
    x_ = std::make_unique<XSession>(std::vector<std::string>{"PATH=" + bin_ + ":" + build_dir + ":" + path,
                                                             "HOME=" + home_,
                                                             "LANG=C.UTF-8",
                                                             "LC_ALL=C.UTF-8",
                                                             "RUMO_TICKS_PER_SECOND=2"},
                                    root_ + "/Xvfb.log");
  }

  std::string xterm_log(int start) const { return read_file(root_ + "/xterm-" + std::to_string(start) + ".log"); }
  bool xterm_shown() const { return x_->run(kXtermShown) == 0; }

  // Activates the idle screen until the `start`th xterm shows rumo's scene.
  bool activate_until_drawn(const std::vector<std::string>& activation, int start) const {
    const auto until = steady_clock::now() + kDeadline;
    while (steady_clock::now() < until) {
      const milliseconds wait = x_->run(activation) == 0 ? kActivationTry : kRefusedActivationTry;
      if (poll_until([&] { return holds(xterm_log(start), kStarsMeasured); }, wait)) return true;
    }
    return false;
  }

  TempFolder folder_;
  const std::string& root_ = folder_.path();
  std::string bin_ = root_ + "/bin";
  std::string home_ = root_ + "/home";
  std::unique_ptr<XSession> x_;
};

TEST_P(XIdleScreen, EachActivationStartsRumoAndAKeyClosesIt) {
  const IdleForm& form = GetParam();
  const std::string recipe = readme_line(form.recipe_start);
  ASSERT_NE(recipe, "") << "README.md has no line beginning with '" << form.recipe_start << "'";
  x_->start({"sh", "-c", "exec " + recipe});
  ASSERT_EQ(x_->run(kPointerOnXterm), 0);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("activation " + std::to_string(start));
    ASSERT_TRUE(activate_until_drawn(form.activation, start))
        << "no star line drawn as xterm measured it in the xterm's log: " << escaped(xterm_log(start));
    const std::string drawn = xterm_log(start);
    EXPECT_LT(drawn.find(kTakeBytes), drawn.find(kStarsMeasured)) << "not on the alternate screen: " << escaped(drawn);
    ASSERT_TRUE(poll_until([&] { return xterm_shown(); }, kDeadline)) << "no xterm window";
    const std::string geometry = x_->output_of(kXtermGeometry).value_or("");
    EXPECT_GT(cell_shape(geometry), 0) << geometry;
    EXPECT_LT(cell_shape(geometry), kWidestCell) << "cells too wide for the scene's text: " << geometry;

    ASSERT_FALSE(holds(xterm_log(start), std::string(kAlternateScreenOff)))
        << "ended before the key: " << escaped(xterm_log(start).substr(drawn.size()));
    ASSERT_EQ(x_->run({"xdotool", "key", "x"}), 0);
    EXPECT_TRUE(poll_until(
        [&] {
          const std::string log = xterm_log(start);
          return log.find(kBanner, log.find(kAlternateScreenOff)) != std::string::npos;
        },
        kDeadline))
        << "no banner after the screen given back: " << escaped(xterm_log(start).substr(drawn.size()));
    ASSERT_TRUE(poll_until([&] { return !xterm_shown(); }, kDeadline)) << "the xterm stays open";
  }
}

const IdleForm kIdleForms[] = {
    {"Xautolock", "xautolock ", {"xautolock", "-locknow"}, false},
    {"XssLock", "xss-lock ", {"xset", "s", "activate"}, true},
};

INSTANTIATE_TEST_SUITE_P(Readme, XIdleScreen, ::testing::ValuesIn(kIdleForms),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::testing
