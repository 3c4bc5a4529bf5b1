// The picture cell for cell in the terminals users run rumo in: each
// terminal's own text of its screen, taken at a few moments while rumo runs,
// is what the terminal model shows after some of the writes rumo had made by
// then, more of them at each later moment; a key then ends rumo, and the
// terminal shows the user's own screen again, with the banner below what
// was there. mlterm runs twice: with its default, one column for a
// character of ambiguous width, and with two, which rumo learns from its
// answers to the width probe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop_terminal.h"
#include "platform/fakes/terminal_model.h"
#include "polling.h"
#include "rumo_writes.h"
#include "scene_texts.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kStartDeadline{20000};
constexpr milliseconds kMomentDeadline{15000};
constexpr milliseconds kKeyTry{1500};
constexpr int kMoments = 3;
const std::string kUserScreen = "USER SCREEN";

std::string shown(const std::vector<std::string>& rows) { return "\n" + joined(rows, "|\n"); }

class TerminalText : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    terminal_ = desktop_terminal(GetParam(), folder_.path(), {"PATH=" + std::string(getenv("PATH"))});
    log_ = terminal_->writable_dir() + "/rumo-writes";
    status_ = terminal_->writable_dir() + "/rumo-status";
  }

  // The user's line, then rumo at a pace that changes the picture at every
  // moment, then the shell, which keeps the terminal open.
  std::string command() const {
    std::string line = "printf '%s\\n' '" + kUserScreen + "'; env RUMO_TICKS_PER_SECOND=20";
    for (const std::string& variable : write_log_env(terminal_->write_log_library(), log_)) {
      line += " " + shell_quote(variable);
    }
    return line + " " + shell_quote(terminal_->rumo()) + "; echo $? > " + shell_quote(status_) + "; exec sleep 600";
  }

  std::vector<std::string> rows_now() const {
    const std::optional<std::string> text = terminal_->screen_text();
    return text ? screen_rows(*text, kTerminalRows) : std::vector<std::string>{};
  }

  TempFolder folder_;
  std::unique_ptr<DesktopTerminal> terminal_;
  std::string log_;
  std::string status_;
};

TEST_P(TerminalText, ShowsWhatTheModelShowsAndTheUsersScreenAfter) {
  terminal_->start(command());
  ASSERT_TRUE(poll_until([&] { return bytes_logged(log_).find(kStripCharacter) != std::string::npos; }, kStartDeadline))
      << "rumo drew no scene";

  int writes = 0;
  for (int moment = 1; moment <= kMoments; ++moment) {
    std::vector<std::string> rows;
    const bool matched = poll_until(
        [&] {
          rows = rows_now();
          const int now =
              writes_shown(writes_logged(log_), rows, kTerminalRows, kTerminalColumns, terminal_->ambiguous_width());
          if (now <= writes) return false;
          writes = now;
          return true;
        },
        kMomentDeadline);
    TerminalModel model(kTerminalRows, kTerminalColumns, terminal_->ambiguous_width());
    model.write(bytes_logged(log_));
    ASSERT_TRUE(matched) << "moment " << moment << ": the terminal shows" << shown(rows)
                         << "\nand the model, after all " << writes_logged(log_).size() << " writes,"
                         << shown(model.rows());
  }

  // A key can be lost on the way in (wtype's new keyboard): it is typed
  // again until rumo has gone.
  ASSERT_TRUE(poll_until(
      [&] {
        terminal_->type('x');
        return poll_until([&] { return !read_file(status_).empty(); }, kKeyTry);
      },
      kMomentDeadline))
      << "rumo did not end";
  EXPECT_EQ(read_file(status_), "0\n");
  std::vector<std::string> users(kTerminalRows);
  users[0] = kUserScreen;
  users[1] = kBanner;
  std::vector<std::string> rows;
  EXPECT_TRUE(poll_until(
      [&] {
        rows = rows_now();
        return rows == users;
      },
      kMomentDeadline))
      << shown(rows);
}

constexpr const char* kTerminals[] = {
    "xterm",
    "kitty",
    "urxvt",
    "st",
    "mlterm",
    "mlterm_wide",
    "foot",
};

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalText, ::testing::ValuesIn(kTerminals),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace rumo::testing
