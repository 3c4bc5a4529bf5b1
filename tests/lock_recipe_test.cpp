// The README's tmux lock recipe, run as a user meets it: in a tmux client
// inside a tmux session, with a stand-in for the password prompt.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "child_session.h"
#include "polling.h"
#include "pty_child.h"
#include "screen_picture.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

const std::string kMarker = "the session behind the lock";
const std::string kPassword = "sesame";
const std::string kPromptStem = "stand-in vlock #";
// Every tmux started here is told its terminal, whatever the test's own is.
const std::string kTerm = "screen";

// The lock-command line of the README that loops on a password prompt, or ""
// when there is none.
std::string readme_lock_recipe() {
  for (const std::string& line : lines_of(read_file(std::string(RUMO_SOURCE_DIR) + "/README.md"))) {
    if (line.starts_with("set -g lock-command \"") && line.find("until") != std::string::npos) return line;
  }
  return "";
}

std::string prompt(int attempt) { return kPromptStem + std::to_string(attempt) + ","; }

// True when the tmux server at `socket` did as told.
bool tmux_at(const std::string& socket, const std::string& arguments) {
  const std::string command =
      "TERM=" + kTerm + " tmux -S " + shell_quote(socket) + " " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool shows(const std::vector<std::string>& screen, const std::string& text) {
  return joined(screen).find(text) != std::string::npos;
}

struct LockCase {
  const char* name;
  std::vector<std::string> at_animation;  // tmux key names; empty: SIGTERM to rumo instead
  std::vector<std::string> at_prompt;     // typed at the first prompt, if anything
  bool unlocks;
  std::string typed_ahead = "";  // instead, at the animation, in one write
};

// An inner tmux server holding a session that shows kMarker, configured with
// the README's recipe, and its client running in the pane of an outer tmux
// session. PATH finds the stand-in prompt first, then the built rumo, which
// runs at a slow pace so that its drawing does not load the machine. Whoever
// is at the keyboard tries to get past the lock: COMSPEC names a shell in
// the environment of both tmux server and client, and an OASYS on PATH
// starts a shell too.
class LockRecipe : public ::testing::TestWithParam<LockCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(bin_);
    const std::string oasys = bin_ + "/OASYS";
    std::ofstream(oasys) << "#!/bin/sh\ntouch " << shell_quote(oasys_ran_) << "\nexec /bin/sh\n";
    chmod(oasys.c_str(), 0755);
    const std::string vlock = bin_ + "/vlock";
    const std::string attempts = shell_quote(root_ + "/attempts");
    std::ofstream(vlock) << "#!/bin/sh\n"
                         << "attempt=$(( $(cat " << attempts << " 2>/dev/null || echo 0) + 1 ))\n"
                         << "echo $attempt > " << attempts << "\n"
                         << "printf '\\n"
                         << kPromptStem << "%s, password: ' $attempt\n"
                         << "read -r answer\n"
                         << "[ \"$answer\" = " << shell_quote(kPassword) << " ]\n";
    chmod(vlock.c_str(), 0755);
  }
  void TearDown() override { inner_tmux("kill-server"); }

  TmuxOptions client_of_inner_server(const std::string& recipe) {
    std::ofstream(config_) << "set -g status off\n" << recipe << "\n";
    TmuxOptions o;
    o.program = "tmux";
    o.args = {
        "-S", socket_, "-f", config_, "new-session", "printf '%s\\n' " + shell_quote(kMarker) + "; exec sleep 3600"};
    const std::string build_dir = std::filesystem::path(tested_rumo()).parent_path().string();
    o.env = {{"PATH", bin_ + ":" + build_dir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")},
             {"TERM", kTerm},
             {"COMSPEC", "/bin/sh"},
             {"RUMO_TICKS_PER_SECOND", "2"}};
    return o;
  }

  bool inner_tmux(const std::string& arguments) const { return tmux_at(socket_, arguments); }

  TempFolder folder_;
  const std::string& root_ = folder_.path();
  std::string bin_ = root_ + "/bin";
  std::string socket_ = root_ + "/inner";
  std::string config_ = root_ + "/inner.conf";
  std::string oasys_ran_ = root_ + "/oasys-ran";
};

TEST_P(LockRecipe, OnlyTheRightPasswordShowsTheSession) {
  const LockCase& c = GetParam();
  const std::string recipe = readme_lock_recipe();
  ASSERT_NE(recipe, "") << "README.md has no lock-command line with a prompt loop";
  TmuxSession outer(client_of_inner_server(recipe));
  ASSERT_TRUE(shows(outer.wait_for_screen([](const auto& s) { return shows(s, kMarker); }), kMarker));

  ASSERT_TRUE(inner_tmux("lock-session"));
  ASSERT_TRUE(scene_is_showing(outer.wait_for_screen(scene_is_showing))) << joined(outer.screen());
  if (!c.typed_ahead.empty()) {
    outer.send_literal(c.typed_ahead);
  } else if (c.at_animation.empty()) {
    outer.signal_rumo(SIGTERM);
  } else {
    outer.send_keys(c.at_animation);
  }
  std::vector<std::string> screen;
  if (c.typed_ahead.empty()) {
    screen = outer.wait_for_screen([](const auto& s) { return shows(s, prompt(1)); });
    EXPECT_TRUE(shows(screen, prompt(1))) << joined(screen);
    EXPECT_FALSE(shows(screen, kMarker)) << joined(screen);
    EXPECT_FALSE(std::filesystem::exists(oasys_ran_)) << "OASYS ran behind the lock";
    if (c.at_prompt.empty()) return;
    outer.send_keys(c.at_prompt);
  }
  EXPECT_FALSE(std::filesystem::exists(oasys_ran_)) << "OASYS ran behind the lock";
  if (c.unlocks) {
    screen = outer.wait_for_screen([](const auto& s) { return shows(s, kMarker); });
    EXPECT_TRUE(shows(screen, kMarker)) << joined(screen);
  } else {
    // The next prompt shows that the lock outlived the answer.
    screen = outer.wait_for_screen([](const auto& s) { return shows(s, prompt(2)); });
    EXPECT_TRUE(shows(screen, prompt(2))) << joined(screen);
    EXPECT_FALSE(shows(screen, kMarker)) << joined(screen);
  }
}

const LockCase kLockAttempts[] = {
    {"CtrlC", {"C-c"}, {}, false},
    {"BannerKey", {"x"}, {}, false},
    {"Sigterm", {}, {}, false},
    {"WrongPassword", {"x"}, {"guess", "Enter"}, false},
    // Enter then answers the same prompt with an empty password.
    {"CtrlCAtThePrompt", {"x"}, {"C-c", "Enter"}, false},
    {"RightPassword", {"x"}, {kPassword, "Enter"}, true},
    // The keys that run OASYS wherever COMSPEC is set end rumo here.
    {"EscapeRunsNothing", {"Escape"}, {kPassword, "Enter"}, true},
    {"BackspaceRunsNothing", {"BSpace"}, {}, false},
    {"ArrowRunsNothing", {"Up"}, {}, false},
    {"FunctionKeyRunsNothing", {"F1"}, {}, false},
    // A password typed straight after the waking key reaches a prompt
    // that reads what waits (Debian's vlock throws it away).
    {"PasswordTypedAhead", {}, {}, true, "x" + kPassword + "\r"},
};

INSTANTIATE_TEST_SUITE_P(Readme, LockRecipe, ::testing::ValuesIn(kLockAttempts),
                         [](const auto& p) { return std::string(p.param.name); });

// The processes of session `session` that have not ended: their numbers
// and names.
std::vector<std::pair<pid_t, std::string>> processes_of_session(pid_t session) {
  std::vector<std::pair<pid_t, std::string>> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string stat = read_file(entry.path().string() + "/stat");
    const std::size_t name_begin = stat.find('(');
    const std::size_t name_end = stat.rfind(") ");
    if (name_begin == std::string::npos || name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 2));
    char state = 0;
    long parent = 0, group = 0, sid = 0;
    fields >> state >> parent >> group >> sid;
    if (sid == session && state != 'Z') {
      found.emplace_back(std::atoi(stat.c_str()), stat.substr(name_begin + 1, name_end - name_begin - 1));
    }
  }
  return found;
}

bool runs(pid_t session, const std::string& name) {
  const auto processes = processes_of_session(session);
  return std::ranges::any_of(processes, [&](const auto& p) { return p.second == name; });
}

std::string names(const std::vector<std::pair<pid_t, std::string>>& processes) {
  std::string all;
  for (const auto& [pid, name] : processes) all += name + " ";
  return all;
}

struct ClosedCase {
  const char* name;
  bool at_prompt;  // Debian's vlock asks for the password; else rumo still runs
};

// The terminal of the locked client closed, where the tmux client leads the
// terminal's session itself, with no shell between (a terminal emulator that
// runs `tmux attach`, `ssh -t host tmux attach`): the hang-up goes to the
// client alone, which waits for the lock command meanwhile, and Debian's
// vlock at its prompt never returns. The lock ends all the same, and no
// process of it is left.
class ClosedTerminal : public ::testing::TestWithParam<ClosedCase> {
 protected:
  void TearDown() override {
    if (client_) {
      for (const auto& [pid, name] : processes_of_session(client_->pid())) kill(pid, SIGKILL);
    }
    tmux_at(socket_, "kill-server");
  }

  TempFolder folder_;
  const std::string& root_ = folder_.path();
  std::string socket_ = root_ + "/inner";
  std::string config_ = root_ + "/inner.conf";
  std::optional<ChildSession> client_;
};

TEST_P(ClosedTerminal, EndsTheLock) {
  const std::string recipe = readme_lock_recipe();
  ASSERT_NE(recipe, "") << "README.md has no lock-command line with a prompt loop";
  std::ofstream(config_) << "set -g status off\n" << recipe << "\n";
  SessionOptions o;
  o.args = {"-S", socket_, "-f", config_, "new-session", "exec sleep 3600"};
  const std::string build_dir = std::filesystem::path(tested_rumo()).parent_path().string();
  o.env = {{"PATH", build_dir + ":/usr/bin:/bin"},
           {"TERM", kTerm},
           {"HOME", root_},
           {"LC_ALL", "C.UTF-8"},
           {"RUMO_TICKS_PER_SECOND", "2"}};
  // setsid and the terminal as its controlling one, then tmux itself.
  client_.emplace("/usr/bin/tmux", o);
  const pid_t session = client_->pid();
  ASSERT_TRUE(client_->wait_for([&] { return tmux_at(socket_, "has-session"); }));
  ASSERT_TRUE(tmux_at(socket_, "lock-session"));
  ASSERT_TRUE(client_->wait_for([&] { return runs(session, "rumo"); }));
  // The scene on the terminal: rumo has taken it.
  ASSERT_TRUE(client_->read_until(kStripCharacter));
  if (GetParam().at_prompt) {
    // vlock asks for Enter, then for the password.
    client_->write("x");
    ASSERT_TRUE(client_->read_until("[ENTER]"));
    client_->write("\r");
    ASSERT_TRUE(client_->read_until("Password:")) << ::testing::PrintToString(client_->output());
  }
  client_->close_master();
  EXPECT_TRUE(poll_until([&] { return processes_of_session(session).empty(); }, std::chrono::seconds(5)))
      << names(processes_of_session(session));
}

const ClosedCase kClosingMoments[] = {
    {"DuringTheAnimation", false},
    {"AtThePasswordPrompt", true},
};

INSTANTIATE_TEST_SUITE_P(Readme, ClosedTerminal, ::testing::ValuesIn(kClosingMoments),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::testing
