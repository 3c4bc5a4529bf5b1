// A program, or a function, run in a forked child that leads a session of its
// own, with its output on a fresh 80 x 25 pseudo-terminal or in a pipe; the
// parent reads that output as it comes, keeping the arrival time of every
// read, and can play the terminal. The process tests and the benchmarks both
// start their children through it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pattern_watch.h"

namespace rumo::testing {

// Seconds on CLOCK_MONOTONIC, the clock of every arrival and deadline here.
double monotonic_seconds();
// The state letter of a process in /proc ("S" asleep, "T" stopped, "D" in an
// uninterruptible wait, "Z" ended and not yet reaped), or 0 when there is
// none.
char state_of(pid_t pid);
// Whether `signo` has been sent to the process and not yet taken by it:
// once it has been, a handler has run or the signal had its effect.
bool signal_pending(pid_t pid, int signo);

// Set, or unset when nullopt, over this program's environment.
using Environment = std::map<std::string, std::optional<std::string>>;

struct SessionOptions {
  // After argv[0], which is the program's file name as a shell gives it.
  std::vector<std::string> args;
  Environment env;
  // Runs in the child first, to rearrange its descriptors say.
  std::function<void()> before;
  // kPipe: standard output into a pipe, standard input /dev/null, standard
  // error this program's, and no controlling terminal.
  enum class Output { kPty, kPipe };
  Output output = Output::kPty;
  // The pseudo-terminal's window.
  unsigned short rows = 25;
  unsigned short columns = 80;
  // How wide the parent, playing the terminal, answers every character of
  // the width probe, at the row the request put it on (the second unless
  // the output is not kept); 0 leaves the probe unanswered.
  int answer_width = 2;
  // Instead, when not 0: answered as a terminal that gives a character of
  // East Asian ambiguous width this many columns, and a wide one two. It
  // reads the character from the output, which must be kept.
  int ambiguous_answer = 0;
  // Run as a job of a small shell that leads the terminal's session, in a
  // process group of its own: in the foreground, or in the background as
  // `rumo &` starts it. The shell ends with the job's status as a shell gives
  // it (128 + n for signal n).
  enum class Job { kNone, kForeground, kBackground };
  Job job = Job::kNone;
  // What is kept of the output besides the byte count: the bytes themselves,
  // and the time, place and size of every read.
  bool keep_output = true;
  bool keep_arrivals = false;
  std::vector<std::string> patterns;  // watched in the output, in this order
};

struct Arrival {
  double time;
  std::size_t offset;
  std::size_t size;
};

struct ExitReport {
  int status = 0;  // as from wait4
  long max_rss_kib = 0;
};

class ChildSession {
 public:
  // The child runs `program` with options.args.
  ChildSession(const std::string& program, const SessionOptions& options);
  // The child runs `body` and ends with status 0 when it returns, 99 when it
  // throws.
  ChildSession(const std::function<void()>& body, const SessionOptions& options);
  ~ChildSession();
  ChildSession(const ChildSession&) = delete;
  ChildSession& operator=(const ChildSession&) = delete;

  // The child, which leads its session.
  pid_t pid() const { return pid_; }
  // When the exec had succeeded (or the body was about to run).
  double exec_at() const { return exec_at_; }
  std::size_t bytes_read() const { return bytes_read_; }
  const std::string& output() const { return output_; }
  const std::vector<Arrival>& arrivals() const { return arrivals_; }
  const PatternWatch& watch(std::size_t index) const { return watches_[index]; }
  std::size_t probe_requests() const { return probe_.hits().size(); }
  // Whether the child has ended: the pipe it holds, and every process that
  // inherits it, has closed.
  bool ended() const { return ended_ < 0; }

  // Reads until the output holds `text` (after `from`) or the deadline passes.
  [[nodiscard]] bool read_until(std::string_view text, std::size_t from = 0,
                                std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // Reads while it waits until `done` holds or the deadline passes; whether it held.
  [[nodiscard]] bool wait_for(const std::function<bool()>& done,
                              std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // Types on the terminal.
  void write(std::string_view bytes);
  // To the child, or, run as a job, to the job.
  void signal(int signo);
  // Run as a job: whether it is stopped now; the shell makes its own group
  // the foreground again, as it does when a job stops, and this waits until
  // it has.
  bool job_stopped() const;
  [[nodiscard]] bool take_foreground_back();
  // Reads until the child has ended and returns its wait status; -1 past the deadline.
  [[nodiscard]] int wait_exit(std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // The same, reading nothing until the child has ended: a terminal that
  // has stopped reading.
  [[nodiscard]] int wait_exit_unread(std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // Sends the signal (0: none), reads on until the child has ended, killing
  // it after the timeout, and reaps it.
  ExitReport finish(int signo, std::chrono::milliseconds timeout);
  // The terminal settings now, as the slave side has them; and made so, as
  // a shell makes them while its job is stopped.
  termios settings() const;
  void set_settings(const termios& settings) const;
  const termios& settings_before() const { return before_; }
  void close_master();
  // Typed on the terminal and not read by anyone yet.
  int unread_input() const;
  // Written by the child and not yet read by the parent; waits, reading
  // nothing, until there are at least `count` such bytes.
  int unread_output() const;
  [[nodiscard]] bool wait_for_unread_output(int count,
                                            std::chrono::milliseconds deadline = std::chrono::seconds(5)) const;
  // Waits, reading nothing, until the child has been asleep for a while:
  // one that would never sleep on its own sleeps then only because the
  // terminal takes no more.
  [[nodiscard]] bool wait_until_asleep(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Reads until something typed waits unread, or the deadline passes.
  [[nodiscard]] bool read_until_unread_input(std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // The count so far in /proc, which the kernel keeps only until the child is
  // reaped; -1 after that.
  long voluntary_context_switches() const;

 private:
  ChildSession(const std::function<void()>& body, const std::string& program, const SessionOptions& options);
  // Reads what one read brings; false when nothing came.
  bool read_once();
  // Reads what is already there.
  void drain();
  // Plays the terminal: every width query gets its answer.
  void answer_probes();
  pid_t job_pid() const;

  friend bool pump_once(std::span<ChildSession* const> sessions, double deadline);

  pid_t pid_ = -1;
  // The parent's end: the pseudo-terminal's master, or the pipe's read end.
  int fd_ = -1;
  int slave_ = -1;
  int ended_ = -1;  // read end of a pipe that closes when the child ends
  bool job_;
  int answer_width_;
  int ambiguous_answer_;
  bool keep_output_;
  bool keep_arrivals_;
  termios before_{};
  double exec_at_ = 0;
  std::size_t bytes_read_ = 0;
  std::string output_;
  std::vector<Arrival> arrivals_;
  std::vector<PatternWatch> watches_;
  PatternWatch probe_{"\x1b[6n"};
  std::size_t probes_answered_ = 0;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  bool reaped_ = false;
  ExitReport report_;
};

// One round of reading from the sessions, at most until the deadline
// (monotonic seconds) and never much longer than a poll interval; false once
// the deadline has passed or every child has ended.
bool pump_once(std::span<ChildSession* const> sessions, double deadline);

// Reads from the sessions until done() holds, the deadline has passed or
// every child has ended. True when done() held.
template <typename Done>
bool pump(std::span<ChildSession* const> sessions, double deadline, Done done) {
  while (!done()) {
    if (!pump_once(sessions, deadline)) return done();
  }
  return true;
}

}  // namespace rumo::testing
