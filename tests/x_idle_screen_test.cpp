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
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "escaped_bytes.h"
#include "polling.h"
#include "pty_child.h"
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
const std::string kBanner = "RUMO v1.01 by VELTA";
// Without a window manager, -fullscreen does nothing: the xterm opens at
// 80 x 24 at the top left, and the keyboard goes to the window under the
// pointer, which starts in the middle of the screen, outside it.
const std::vector<std::string> kPointerOnXterm = {"xdotool", "mousemove", "40", "40"};
const std::vector<std::string> kXtermShown = {"xdotool", "search", "--onlyvisible", "--class", "^XTerm$"};

struct IdleForm {
  const char* name;
  const char* recipe_start;             // how the README's line begins
  std::vector<std::string> activation;  // makes the X session idle now
  bool needs_logind;
};

void PrintTo(const IdleForm& form, std::ostream* os) { *os << form.name; }

// The README's line that begins with `start`, or "" when there is none.
std::string readme_line(const std::string& start) {
  for (const std::string& line : lines_of(read_file(std::string(RUMO_SOURCE_DIR) + "/README.md"))) {
    if (line.starts_with(start)) return line;
  }
  return "";
}

// systemd-logind asked what xss-lock asks it first: the session of a process
// of this test's. Status 0 when it answers.
ShellResult ask_logind() {
  return run_shell_with_errors(
      "dbus-send --system --print-reply --reply-timeout=5000 --dest=org.freedesktop.login1 "
      "/org/freedesktop/login1 org.freedesktop.login1.Manager.GetSessionByPID uint32:" +
      std::to_string(getpid()));
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
    x_ = std::make_unique<XSession>(
        std::vector<std::string>{"PATH=" + bin_ + ":" + build_dir + ":" + path, "HOME=" + home_, "LANG=C.UTF-8",
                                 "LC_ALL=C.UTF-8", "RUMO_TICKS_PER_SECOND=2"},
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

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("activation " + std::to_string(start));
    ASSERT_TRUE(activate_until_drawn(form.activation, start))
        << "no star line drawn as xterm measured it in the xterm's log: " << escaped(xterm_log(start));
    const std::string drawn = xterm_log(start);
    EXPECT_LT(drawn.find(kTakeBytes), drawn.find(kStarsMeasured)) << "not on the alternate screen: " << escaped(drawn);
    ASSERT_TRUE(poll_until([&] { return xterm_shown(); }, kDeadline)) << "no xterm window";

    ASSERT_EQ(x_->run(kPointerOnXterm), 0);
    ASSERT_EQ(x_->run({"xdotool", "key", "x"}), 0);
    EXPECT_TRUE(poll_until(
        [&] {
          const std::string log = xterm_log(start);
          return log.find(kBanner, log.find(kGiveBackBytes)) != std::string::npos;
        },
        kDeadline))
        << "no banner after the screen given back: " << escaped(xterm_log(start).substr(drawn.size()));
    ASSERT_TRUE(poll_until([&] { return !xterm_shown(); }, kDeadline)) << "the xterm stays open";
  }
}

INSTANTIATE_TEST_SUITE_P(Readme, XIdleScreen,
                         ::testing::Values(IdleForm{"Xautolock", "xautolock ", {"xautolock", "-locknow"}, false},
                                           IdleForm{"XssLock", "xss-lock ", {"xset", "s", "activate"}, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::testing
