/*
 * Runs a program in a tmux server of its own and lets a test watch and steer it. The constructor
 * writes a wrapper script into the session's folder and starts it detached; the wrapper leaves
 * terminal settings, exit status and stops there as files. Queries ask tmux about the pane or read
 * those files, while the job-control methods create files that the wrapper polls for. The
 * destructor kills the server, and with it the pane that the wrapper holds open.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "polling.h"
#include "shell_command.h"

namespace rumo::testing {
namespace {

// Joined with the process id in the socket name, it keeps apart sessions of one process and of
// test processes running side by side.
std::atomic<int> session_counter{0};

std::string run_capture(const std::string& command) { return run_shell(command).output; }

// The kernel lists children per thread, so each task's list is read. A pid whose folder cannot be
// opened gives an empty result through ec.
std::vector<long> children_of(long pid) {
  std::vector<long> children;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(read_file(task.path().string() + "/children"));
    long child;
    while (in >> child) children.push_back(child);
  }
  return children;
}

}  // namespace

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Searches one level below /usr/lib, where the folder name depends on the architecture. The result
// is empty when no folder has the library.
std::string libfaketime() {
  std::string library;
  std::error_code ec;
  for (const auto& dir : std::filesystem::directory_iterator("/usr/lib", ec)) {
    const auto candidate = dir.path() / "faketime" / "libfaketime.so.1";
    if (std::filesystem::exists(candidate, ec)) library = candidate.string();
  }
  return library;
}

std::map<std::string, std::string> pinned_clock() {
  // The @ starts the clock at that moment and lets it run on. The monotonic clock stays real, so
  // waits measured by it keep their length.
  return {{"LD_PRELOAD", libfaketime()},
          {"FAKETIME", "@1995-04-07 09:05:00"},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
          {"TZ", "UTC"}};
}

// The separator also follows the last line: a and b with ";" give "a;b;".
std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
  std::string all;
  for (const auto& line : lines) all += line + separator;
  return all;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file that does not exist reads as empty, so callers can poll for one that is still to be
// written.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TmuxSession::TmuxSession(const TmuxOptions& options) {
  const int n = session_counter++;
  socket_ = "rumo-test-" + std::to_string(getpid()) + "-" + std::to_string(n);

  // Without a status line the pane gets the full height asked for.
  std::ofstream(dir_ + "/tmux.conf") << "set -g status off\n";

  std::map<std::string, std::string> env = {
      {"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
      {"HOME", dir_},
      {"LANG", "C.UTF-8"},
  };
  for (const auto& [name, value] : options.env) env[name] = value;
  // env -i drops all that tmux and the test runner would pass on, except TERM, which the wrapper's
  // shell expands inside the pane. The prefix and suffix stay unquoted so that the shell
  // interprets them, as with a redirection.
  std::string command = options.prefix + " env -i TERM=\"$TERM\"";
  for (const auto& [name, value] : env) command += " " + name + "=" + shell_quote(value);
  command += " " + shell_quote(options.program);
  for (const auto& arg : options.args) command += " " + shell_quote(arg);
  command += " " + options.suffix;

  const std::string d = shell_quote(dir_);
  std::ofstream wrapper(dir_ + "/run.sh");
  // With set -m, bash gets control back when the command stops, with 128 plus the signal as its
  // status: SIGTSTP, 20, gives 148. The loop then waits for the go or bg file, and takes the
  // status anew after resuming, so a further stop goes round again.
  if (options.job_control) {
    // 147 to 150: stopped, by SIGSTOP, SIGTSTP, SIGTTIN or SIGTTOU. A stopped
    // job waits for `fg` or `bg`; each stop is counted.
    wrapper << "#!/bin/bash\n"
            << "set -m\n"
            << "cd " << d << "\n"
            << "stty -g > " << d << "/stty.before\n"
            << command << "\n"
            << "status=$?\n"
            << "while [ $status -ge 147 ] && [ $status -le 150 ]; do\n"
            << "  echo >> stops\n"
            << "  touch stopped\n"
            << "  while [ ! -e go ] && [ ! -e bg ]; do\n"
            << "    if [ -e clear ]; then clear; rm clear; fi\n"
            << "    sleep 0.02\n"
            << "  done\n"
            << "  rm -f stopped\n"
            << "  if [ -e go ]; then\n"
            << "    rm go; fg >/dev/null; status=$?\n"
            << "  else\n"
            << "    rm bg; bg >/dev/null; wait %1; status=$?\n"
            << "  fi\n"
            << "done\n"
            << "echo $status > " << d << "/status.tmp\n";
  } else {
    wrapper << "#!/bin/sh\n"
            << "cd " << d << "\n"
            << "stty -g > " << d << "/stty.before\n"
            << command << "\n"
            << "echo $? > " << d << "/status.tmp\n";
  }
  // The status file appears last, by a rename, so whoever sees it finds it whole and the settings
  // and flags already written.
  wrapper << "stty -g > " << d
          << "/stty.after\n"
          // The flags of the terminal's open file description, as the next program finds them.
          << "grep '^flags:' /proc/self/fdinfo/0 > " << d << "/flags.after\n"
          << "mv " << d << "/status.tmp " << d
          << "/status\n"
          // Keeps the pane, and so the screen and cursor rumo left, until the test ends.
          << "exec sleep 3600\n";
  // Closing flushes the script and ends the write access, under which the kernel would refuse to
  // execute it.
  wrapper.close();
  chmod((dir_ + "/run.sh").c_str(), 0755);

  tmux("-f " + shell_quote(dir_ + "/tmux.conf") + " new-session -d -s main -x " + std::to_string(options.width) +
       " -y " + std::to_string(options.height) + " " + shell_quote(dir_ + "/run.sh"));
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

// Errors are discarded, so a failed command looks like empty output, which the yes-or-no queries
// below read as false.
std::string TmuxSession::tmux(const std::string& arguments) const {
  return run_capture("LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
}

std::vector<std::string> TmuxSession::screen() const { return lines_of(tmux("capture-pane -p -t main")); }

std::vector<std::string> TmuxSession::screen_with_attributes() const {
  return lines_of(tmux("capture-pane -p -e -t main"));
}

// Rows count from 1, and one outside the screen gives an empty string.
std::string TmuxSession::row(int row) const {
  const auto lines = screen();
  return row >= 1 && row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string();
}

std::vector<std::string> TmuxSession::wait_for_screen(const std::function<bool(const std::vector<std::string>&)>& done,
                                                      std::chrono::milliseconds deadline) const {
  // Filled inside the predicate, so the caller gets the very picture that was last tested, even
  // when the deadline passes.
  std::vector<std::string> lines;
  // The caller looks at the screen it returns.
  static_cast<void>(wait_for([&] { return done(lines = screen()); }, deadline));
  return lines;
}

bool TmuxSession::wait_for_text(int row, const std::string& text, std::chrono::milliseconds deadline) const {
  const auto lines = wait_for_screen(
      [&](const std::vector<std::string>& s) {
        return row <= static_cast<int>(s.size()) && s[row - 1].find(text) != std::string::npos;
      },
      deadline);
  // Tested again because the returned picture does not tell whether the wait succeeded or ran out.
  return row <= static_cast<int>(lines.size()) && lines[row - 1].find(text) != std::string::npos;
}

// tmux reads each argument as a key name where it is one, such as Enter; send_literal's -l turns
// that off.
void TmuxSession::send_keys(const std::vector<std::string>& keys) const {
  std::string arguments = "send-keys -t main";
  for (const auto& key : keys) arguments += " " + shell_quote(key);
  tmux(arguments);
}

void TmuxSession::send_literal(const std::string& bytes) const { tmux("send-keys -t main -l " + shell_quote(bytes)); }

// Walks the process tree down from the pane's own process, since the wrapper and any prefix
// command may stand above rumo. The name in comm ends with a newline, hence the comparison.
std::optional<long> TmuxSession::rumo_pid() const {
  const std::string pane_pid = tmux("display -p -t main '#{pane_pid}'");
  std::vector<long> pending = {std::atol(pane_pid.c_str())};
  while (!pending.empty()) {
    const long pid = pending.back();
    pending.pop_back();
    if (read_file("/proc/" + std::to_string(pid) + "/comm") == "rumo\n") return pid;
    for (long child : children_of(pid)) pending.push_back(child);
  }
  return std::nullopt;
}

void TmuxSession::signal_rumo(int signo) const {
  if (auto pid = rumo_pid()) kill(static_cast<pid_t>(*pid), signo);
}

void TmuxSession::resize(int width, int height) const {
  tmux("resize-window -t main -x " + std::to_string(width) + " -y " + std::to_string(height));
}

// Gives nothing at the deadline. Otherwise it is the shell's status, so an end by SIGTERM, 15,
// reads as 143.
std::optional<int> TmuxSession::wait_for_exit(std::chrono::milliseconds deadline) const {
  const std::string status_path = dir_ + "/status";
  if (!wait_for([&] { return std::filesystem::exists(status_path); }, deadline)) return std::nullopt;
  return std::atoi(read_file(status_path).c_str());
}

// A stopped rumo still counts as running, as its process remains.
bool TmuxSession::running() const { return !std::filesystem::exists(dir_ + "/status") && rumo_pid().has_value(); }

bool TmuxSession::wait_for(const std::function<bool()>& done, std::chrono::milliseconds deadline) const {
  return poll_until(done, deadline);
}

std::string TmuxSession::stty_now() const {
  return run_capture("stty -g < " + shell_quote(pane_tty()) + " 2>/dev/null");
}

bool TmuxSession::stopped() const { return std::filesystem::exists(dir_ + "/stopped"); }

// The wrapper appends one newline per stop; no file yet means 0.
int TmuxSession::stops() const {
  const std::string counted = read_file(dir_ + "/stops");
  return static_cast<int>(std::count(counted.begin(), counted.end(), '\n'));
}

// Creating the empty file is the whole request. The wrapper looks for it only while the job is
// stopped, and removes it once done.
void TmuxSession::clear_in_shell() const { std::ofstream(dir_ + "/clear"); }

void TmuxSession::continue_job() const { std::ofstream(dir_ + "/go"); }

void TmuxSession::background_job() const { std::ofstream(dir_ + "/bg"); }

// The kernel prints the flags in octal, so they must be parsed that way. An unreadable file leaves
// 0, which gives false.
bool TmuxSession::nonblocking_after() const {
  std::istringstream in(read_file(dir_ + "/flags.after"));
  std::string label;
  int flags = 0;
  in >> label >> std::oct >> flags;
  return (flags & O_NONBLOCK) != 0;
}

std::string TmuxSession::pane_tty() const {
  std::string tty = tmux("display -p -t main '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

void TmuxSession::wipe() const { write_from_outside("\x1b[H\x1b[2J"); }

// Bytes written to the pane's device reach tmux as output, as if a program in the pane had printed
// them, not as typed keys.
void TmuxSession::write_from_outside(const std::string& bytes) const {
  std::ofstream(pane_tty()) << bytes << std::flush;
}

// tmux counts from 0 and callers from 1, so its "0 0" becomes {1, 1}; no answer gives {0, 0}.
std::pair<int, int> TmuxSession::cursor() const {
  std::istringstream in(tmux("display -p -t main '#{cursor_y} #{cursor_x}'"));
  int row = -1, col = -1;
  in >> row >> col;
  return {row + 1, col + 1};
}

std::string TmuxSession::stty_before() const { return read_file(dir_ + "/stty.before"); }
std::string TmuxSession::stty_after() const { return read_file(dir_ + "/stty.after"); }

bool TmuxSession::cursor_visible() const { return tmux("display -p -t main '#{cursor_flag}'") == "1\n"; }

bool TmuxSession::alternate_on() const { return tmux("display -p -t main '#{alternate_on}'") == "1\n"; }

bool TmuxSession::pointer_tracked() const { return tmux("display -p -t main '#{mouse_any_flag}'") == "1\n"; }

bool TmuxSession::wrap_on() const { return tmux("display -p -t main '#{wrap_flag}'") == "1\n"; }

}  // namespace rumo::testing
