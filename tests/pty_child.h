// Test support: runs a RealPlatform, or a whole program, in a forked child
// on a fresh pseudo-terminal, which the parent reads through the master side
// while it keeps the slave open to look at its settings.
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/real_platform.h"

namespace rumo::testing {

struct ChildOptions {
  // Set, or unset when nullopt, in the child before the platform starts.
  // LC_ALL is C.UTF-8 and TERM xterm unless given here.
  std::map<std::string, std::optional<std::string>> env;
  std::vector<std::string> args;
  std::vector<SjisText> probe_characters;
  // Runs in the child first, to rearrange its descriptors say.
  std::function<void()> before;
  // How wide the parent, playing the terminal, answers every character of
  // the width probe; 0 leaves the probe unanswered.
  int answer_width = 2;
  // Instead, when not 0: answered as a terminal that gives a character of
  // East Asian ambiguous width this many columns, and a wide one two.
  int ambiguous_answer = 0;
  // For a body: whether the platform watches commands through process
  // descriptors.
  bool process_descriptors = true;
  // Run as a job of a small shell that leads the terminal's session, in a
  // process group of its own: in the foreground, or in the background as
  // `rumo &` starts it. The shell ends with the job's status as a shell gives
  // it (128 + n for signal n).
  enum class Job { kNone, kForeground, kBackground };
  Job job = Job::kNone;
};

class PtyChild {
 public:
  using Body = std::function<void(RealPlatform&)>;
  // The child ends with the body's exit, or with exit_program when the body returns.
  PtyChild(Body body, ChildOptions options = {});
  // The child runs `program` with options.args, in the environment options.env makes.
  PtyChild(const std::string& program, ChildOptions options);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Reads until the output holds `text` (after `from`) or the deadline passes.
  bool read_until(std::string_view text, std::size_t from = 0,
                  std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // Reads while it waits until `done` holds or the deadline passes; whether it held.
  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(5));
  void write(std::string_view bytes);
  // To the child, or, run as a job, to the job.
  void signal(int signo);
  // Run as a job: whether it is stopped now; the shell makes its own group
  // the foreground again, as it does when a job stops, and this waits until
  // it has.
  bool job_stopped() const;
  bool take_foreground_back();
  // Reads until the child has ended and returns its wait status; -1 past the deadline.
  int wait_exit(std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // The same, reading nothing until the child has ended: a terminal that
  // has stopped reading.
  int wait_exit_unread(std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // The terminal settings now, as the slave side has them.
  termios settings() const;
  const termios& settings_before() const { return before_; }
  const std::string& output() const { return output_; }
  void close_master();
  // Typed on the terminal and not read by anyone yet.
  int unread_input() const;
  // Written by the child and not yet read by the parent; waits, reading
  // nothing, until there are at least `count` such bytes.
  int unread_output() const;
  bool wait_for_unread_output(int count, std::chrono::milliseconds deadline = std::chrono::seconds(5)) const;
  // Waits, reading nothing, until the child has been asleep for a while:
  // one that would never sleep on its own sleeps then only because the
  // terminal takes no more.
  bool wait_until_asleep(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Reads until something typed waits unread, or the deadline passes.
  bool read_until_unread_input(std::chrono::milliseconds deadline = std::chrono::seconds(5));

 private:
  PtyChild(const Body& body, const std::string& program, const ChildOptions& options);
  // One round of reading: waits at most `timeout_ms`; false once the child has ended.
  bool pump(int timeout_ms);
  // Reads what is already there, once the child has ended.
  void drain();

  pid_t job_pid() const;

  int master_ = -1;
  bool job_ = false;
  int slave_ = -1;
  int ended_ = -1;  // read end of a pipe that closes when the child ends
  pid_t pid_ = -1;
  int answer_width_;
  int ambiguous_answer_;
  termios before_{};
  std::string output_;
  std::size_t answered_ = 0;
};

// The terminal settings that matter for a program that borrows a terminal.
bool same_settings(const termios& a, const termios& b);
// No line editing, echo, signal keys or flow control, reads that return at once.
bool is_raw(const termios& t);

// What taking the terminal writes first: the alternate screen, line
// wrapping off.
inline constexpr std::string_view kTakeBytes = "\x1b[?1049h\x1b[?7l";
// What a terminal gets back on the way out: the cursor, line wrapping and
// the user's screen, after the prompt's line below the scene.
inline constexpr std::string_view kGiveBackBytes = "\x1b[?25h\x1b[?7h\x1b[?1049l";
inline constexpr std::string_view kBelowScene = "\x1b[11;1H\r\n";
inline const std::string kWayOut = std::string(kBelowScene) + std::string(kGiveBackBytes);

bool ends_with(std::string_view text, std::string_view tail);
// For wait statuses; -1, a child still running at its deadline, is neither.
bool exited_with(int status, int code);
bool killed_by(int status, int signo);

// A body for PtyChild: ticks and reports every key as "[code]" until a "q"
// comes, after writing "ready".
void echo_keys_until_q(RealPlatform& p);

}  // namespace rumo::testing
