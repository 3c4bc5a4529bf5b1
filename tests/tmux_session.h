// Runs a command in a real terminal emulator (a detached tmux server of its
// own) and reads back what a person would see there.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tested_rumo.h"

namespace rumo::testing {

struct TmuxOptions {
  int width = 80;
  int height = 25;
  // Environment of the program, on top of PATH, HOME and TERM.
  std::map<std::string, std::string> env;
  // The program run in the terminal, looked up in PATH unless it holds a
  // slash, and its arguments.
  std::string program = tested_rumo();
  std::vector<std::string> args;
  // Extra shell text put before the program's name, e.g. "faketime '...'" or
  // a redirection after it with `suffix`.
  std::string prefix;
  std::string suffix;
  // Run rumo as a job of a job-control shell, as from an interactive one: a
  // stop then really stops it, and continue_job() brings it back with `fg`.
  bool job_control = false;
};

class TmuxSession {
 public:
  // Starts the program through a small wrapper that records the terminal
  // settings before and after it (stty -g) and its exit status.
  explicit TmuxSession(const TmuxOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The visible screen, one line per row, trailing blanks kept off.
  std::vector<std::string> screen() const;
  // The same with the escape sequences of the character attributes that
  // the cells have, none where they have none.
  std::vector<std::string> screen_with_attributes() const;
  std::string row(int row) const;  // 1-based
  // Waits until `done` holds for the screen, or the deadline passes; returns
  // the last screen either way.
  [[nodiscard]] std::vector<std::string> wait_for_screen(
      const std::function<bool(const std::vector<std::string>&)>& done,
      std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  [[nodiscard]] bool wait_for_text(int row, const std::string& text,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

  void send_keys(const std::vector<std::string>& keys) const;  // tmux key names
  void send_literal(const std::string& bytes) const;           // typed as they are
  // Sends a signal to rumo itself (not to the wrapper shell), wherever it
  // runs among the program's descendants.
  void signal_rumo(int signo) const;
  void resize(int width, int height) const;
  // With job_control: whether rumo is stopped now, and how many times it
  // has stopped; the shell's `clear` while it is; continue_job() runs `fg`,
  // background_job() `bg`.
  bool stopped() const;
  int stops() const;
  void clear_in_shell() const;
  void continue_job() const;
  void background_job() const;
  // Clears the pane's screen from outside, as another program writing to the
  // terminal would.
  void wipe() const;
  // Writes to the pane's terminal from outside, as another program would.
  void write_from_outside(const std::string& bytes) const;

  // Waits for rumo to end; its exit status as the shell reports it
  // (128 + n for signal n), or nothing when it is still running at the deadline.
  [[nodiscard]] std::optional<int> wait_for_exit(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  bool running() const;

  // Waits until `done` holds or the deadline passes; whether it held.
  [[nodiscard]] bool wait_for(const std::function<bool()>& done,
                              std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // The settings of the pane's terminal at this moment (stty -g).
  std::string stty_now() const;
  std::string stty_before() const;
  std::string stty_after() const;
  // Whether the terminal's open file description is non-blocking for the
  // program run after rumo.
  bool nonblocking_after() const;
  bool cursor_visible() const;
  // The pane shows the terminal's alternate screen.
  bool alternate_on() const;
  // The pane's terminal wraps lines at the right edge.
  bool wrap_on() const;
  // The pane reports every move of the pointer to its program.
  bool pointer_tracked() const;
  // Where the cursor stands, 1-based: {row, column}.
  std::pair<int, int> cursor() const;
  // A folder of the session's own, for files the case writes.
  const std::string& dir() const { return dir_; }

 private:
  std::string tmux(const std::string& arguments) const;
  std::optional<long> rumo_pid() const;
  std::string pane_tty() const;

  std::string socket_;
  TempFolder folder_;
  const std::string& dir_ = folder_.path();
};

std::string shell_quote(const std::string& text);
// The lines of a screen as one text.
std::string joined(const std::vector<std::string>& lines, const std::string& separator = "\n");
// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);
// Where Debian's libfaketime package keeps the library, for LD_PRELOAD.
std::string libfaketime();
// The environment that makes libfaketime (Debian's faketime package) start
// the wall clock at 1995-04-07 09:05:00 UTC and let it run, leaving the
// monotonic clock that paces the ticks real.
std::map<std::string, std::string> pinned_clock();
std::string read_file(const std::string& path);

}  // namespace rumo::testing
