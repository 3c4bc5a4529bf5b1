// The README's recipe for GNU screen's blanker, run as a user meets it: a
// screen session in a tmux pane, with the built rumo found on PATH as its
// blanker. Every screen started or told anything here uses a folder of
// sockets of its own, so that no other screen session is touched.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string kWindowText = "the window before the blanker";
// The README marks the lines for ~/.screenrc with this fence.
const std::string kScreenrcFence = "```screenrc";
// How long rumo must outlast the start of the blanker: one that took the
// terminal's answers to the width probe for a key would be ended at once.
constexpr milliseconds kBlankerLasts{2000};

// The lines of the README's screenrc block, or none.
std::vector<std::string> readme_screenrc() {
  std::vector<std::string> block;
  bool inside = false;
  for (const std::string& line : lines_of(read_file(std::string(RUMO_SOURCE_DIR) + "/README.md"))) {
    if (!inside) {
      inside = line == kScreenrcFence;
    } else if (line.starts_with("```")) {
      return block;
    } else {
      block.push_back(line);
    }
  }
  return {};
}

bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

bool shows(const std::vector<std::string>& screen, const std::string& text) {
  return joined(screen).find(text) != std::string::npos;
}

// A line of kLongLine digits in a window of 80 columns: its first 80 on one
// row, the rest on the next, where line wrapping is on.
constexpr int kLongLine = 90;
const std::string kPrintLongLine = "printf '%0" + std::to_string(kLongLine) + "d\\n' 0";
bool shows_long_line_wrapped(const std::vector<std::string>& screen) {
  return shows(screen, "\n" + std::string(80, '0') + "\n" + std::string(kLongLine - 80, '0') + "\n");
}

bool has_rumo_scene(const std::vector<std::string>& screen) {
  return screen.size() >= 8 && screen[7].find("ﾛ.Oﾛ") != std::string::npos;
}

class ScreenBlanker : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir(screendir_.c_str(), 0700), 0); }

  void TearDown() override {
    if (session_) {
      screen_command("quit");
      // Gone when its socket is.
      EXPECT_TRUE(session_->wait_for([&] { return std::filesystem::is_empty(screendir_); }));
      session_.reset();
    }
    std::filesystem::remove_all(root_);
  }

  // A screen session configured with `recipe`, whose one window is a shell
  // that has printed kWindowText. PATH finds the built rumo, which runs at a
  // slow pace, so that its drawing does not load the machine.
  // `after` runs in the pane once screen has ended.
  void start_screen(const std::vector<std::string>& recipe, const std::string& after = "") {
    std::ofstream config(config_);
    config << "startup_message off\n"
           << "deflogin off\n";
    for (const std::string& line : recipe) config << line << "\n";
    config.close();
    TmuxOptions o;
    o.program = "screen";
    const std::string window = "printf '%s\\n' " + shell_quote(kWindowText) + "; exec /bin/sh";
    o.args = {"-S", name_, "-c", config_, "/bin/sh", "-c", window};
    if (!after.empty()) o.suffix = "; " + after;
    const std::string build_dir = std::filesystem::path(tested_rumo()).parent_path().string();
    o.env = {{"PATH", build_dir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")},
             {"SCREENDIR", screendir_},
             {"TERM", "screen"},
             {"RUMO_TICKS_PER_SECOND", "2"}};
    session_ = std::make_unique<TmuxSession>(o);
  }

  // `screen -X command` for this test's session; its exit status.
  int screen_command(const std::string& command) const {
    const std::string line = "SCREENDIR=" + shell_quote(screendir_) + " screen -S " + shell_quote(name_) + " -X " +
                             command + " >/dev/null 2>&1";
    return std::system(line.c_str());
  }

  std::string root_ = [] {
    char t[] = "/tmp/rumo-screen-XXXXXX";
    return std::string(mkdtemp(t));
  }();
  std::string screendir_ = root_ + "/sockets";
  std::string config_ = root_ + "/screenrc";
  std::string name_ = "rumo-blanker-" + std::to_string(getpid());
  std::unique_ptr<TmuxSession> session_;
};

// The README's block as it stands, rumo alone, and with the width told as
// the manual says for a terminal that gives the characters two columns (here
// one, as tmux does).
struct BlankerCase {
  const char* name;
  const char* blankerprg;  // nullptr: the README's
};

class ScreenBlankerRecipe : public ScreenBlanker, public ::testing::WithParamInterface<BlankerCase> {};

TEST_P(ScreenBlankerRecipe, ShowsTheSceneUntilAKeyBringsTheWindowBack) {
  std::vector<std::string> recipe = readme_screenrc();
  ASSERT_TRUE(has_line_starting(recipe, "idle "))
      << "README.md has no " << kScreenrcFence << " block with an idle line";
  const auto program = std::ranges::find_if(recipe, [](const std::string& l) { return l.starts_with("blankerprg "); });
  ASSERT_NE(program, recipe.end()) << "README.md's screenrc block has no blankerprg line";
  if (GetParam().blankerprg != nullptr) *program = GetParam().blankerprg;
  start_screen(recipe, kPrintLongLine);
  // The window's text and the shell's prompt below it.
  const auto before =
      session_->wait_for_screen([](const auto& s) { return s.size() >= 2 && s[0] == kWindowText && !s[1].empty(); });
  ASSERT_TRUE(before.size() >= 2 && before[0] == kWindowText && !before[1].empty()) << joined(before);

  const auto started = steady_clock::now();
  ASSERT_EQ(screen_command("blanker"), 0);
  const auto scene = session_->wait_for_screen(has_rumo_scene);
  ASSERT_TRUE(has_rumo_scene(scene)) << joined(scene);
  const auto left = std::chrono::duration_cast<milliseconds>(started + kBlankerLasts - steady_clock::now());
  const bool ended_early = session_->wait_for(
      [&] { return !session_->running() || !has_rumo_scene(session_->screen()); }, std::max(left, milliseconds(0)));
  EXPECT_FALSE(ended_early) << "the blanker ended within " << kBlankerLasts.count() << " ms";
  ASSERT_TRUE(session_->running());
  const auto showing = session_->screen();
  EXPECT_TRUE(has_rumo_scene(showing)) << joined(showing);
  EXPECT_FALSE(shows(showing, kWindowText)) << joined(showing);

  session_->send_keys({"x"});
  EXPECT_TRUE(session_->wait_for([&] { return !session_->running(); })) << "rumo outlived the blanker";
  const auto after = session_->wait_for_screen([&](const auto& s) { return s == before; });
  EXPECT_EQ(joined(after), joined(before));
  // The key woke screen and went no further: a command typed now runs as it
  // was typed, with no stray letter in front of it.
  session_->send_literal("echo woken-$((6 * 7))");
  session_->send_keys({"Enter"});
  const auto typed = session_->wait_for_screen([](const auto& s) { return shows(s, "\nwoken-42\n"); });
  EXPECT_TRUE(shows(typed, "\nwoken-42\n")) << joined(typed);

  // screen hangs the blanker up before anything rumo writes on its way out
  // could arrive, so rumo must never have changed line wrapping: inside
  // screen, and on the terminal after it.
  EXPECT_TRUE(session_->wrap_on());
  session_->send_literal(kPrintLongLine);
  session_->send_keys({"Enter"});
  const auto wrapped = session_->wait_for_screen(shows_long_line_wrapped);
  EXPECT_TRUE(shows_long_line_wrapped(wrapped)) << joined(wrapped);
  ASSERT_EQ(screen_command("quit"), 0);
  ASSERT_TRUE(session_->wait_for_exit().has_value()) << "screen did not end";
  EXPECT_TRUE(session_->wrap_on());
  const auto outside = session_->wait_for_screen(shows_long_line_wrapped);
  EXPECT_TRUE(shows_long_line_wrapped(outside)) << joined(outside);
}

const BlankerCase kBlankerRecipes[] = {
    {"AsItStands", nullptr},
    {"WidthTold", "blankerprg env RUMO_AMBIGUOUS_WIDTH=1 rumo"},
};

INSTANTIATE_TEST_SUITE_P(Readme, ScreenBlankerRecipe, ::testing::ValuesIn(kBlankerRecipes),
                         [](const auto& p) { return std::string(p.param.name); });

// The manual page gives the same recipe, line for line.
TEST(ScreenBlankerManual, HasTheReadmeLines) {
  const std::string page = read_file(std::string(RUMO_SOURCE_DIR) + "/doc/rumo.1");
  const std::vector<std::string> page_lines = lines_of(page);
  const std::vector<std::string> recipe = readme_screenrc();
  ASSERT_FALSE(recipe.empty());
  for (const std::string& line : recipe) {
    EXPECT_NE(std::find(page_lines.begin(), page_lines.end(), line), page_lines.end()) << line;
  }
}

}  // namespace
}  // namespace rumo::testing
