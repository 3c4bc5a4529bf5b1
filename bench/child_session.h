// A program under measurement, run on a pseudo-terminal or with its output
// into a pipe, whose output is read with the arrival time of every read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rumo_bench {

// Seconds on CLOCK_MONOTONIC.
double monotonic_seconds();

// This program's environment with the overrides applied: NAME=value entries
// set, a bare NAME removed.
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides);

struct Hit {
  double time;          // arrival of the read that completed the pattern
  std::size_t offset;   // where the pattern begins in the output stream
};

// Finds every occurrence of a byte pattern in a stream that arrives in pieces.
class PatternWatch {
 public:
  explicit PatternWatch(std::string pattern) : pattern_(std::move(pattern)) {}
  void feed(std::string_view chunk, std::size_t chunk_offset, double time);
  const std::string& pattern() const { return pattern_; }
  const std::vector<Hit>& hits() const { return hits_; }
  // The first hit that begins at or after offset, or nullptr.
  const Hit* first_from(std::size_t offset) const;

 private:
  std::string pattern_;
  std::string tail_;  // the last pattern_.size() - 1 bytes seen
  std::vector<Hit> hits_;
};

enum class Screen { kPty, kPipe };
enum class ProbeAnswer { kAtOnce, kNever };

struct SessionOptions {
  std::vector<std::string> argv;  // argv[0] is the path of the program
  // NAME=value entries set over the inherited environment; a bare NAME removes it.
  std::vector<std::string> env;
  Screen screen = Screen::kPty;
  ProbeAnswer probe = ProbeAnswer::kNever;
  bool keep_arrivals = true;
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

// On a pty the child is the session leader of an 80 x 25 terminal; in a pipe
// it runs in a new session without a controlling terminal, standard input
// /dev/null.
class ChildSession {
 public:
  explicit ChildSession(const SessionOptions& options);
  ~ChildSession();
  ChildSession(const ChildSession&) = delete;
  ChildSession& operator=(const ChildSession&) = delete;

  int fd() const { return fd_; }  // -1 once the output has ended
  void read_once();               // call when fd() is readable
  void send(std::string_view bytes);

  double spawned_at() const { return spawned_at_; }
  double exec_at() const { return exec_at_; }  // when the exec had succeeded
  std::size_t bytes_read() const { return bytes_read_; }
  const std::vector<Arrival>& arrivals() const { return arrivals_; }
  const PatternWatch& watch(std::size_t index) const { return watches_[index]; }
  std::size_t probe_requests() const { return probe_.hits().size(); }
  // The count so far in /proc, which the kernel keeps only until the child is
  // reaped; -1 after that.
  long voluntary_context_switches() const;

  // Sends the signal (0: none), reads on until the child has ended, killing
  // it after timeout seconds, and reaps it.
  ExitReport finish(int signal, double timeout);

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  ProbeAnswer answer_;
  bool keep_arrivals_;
  double spawned_at_ = 0;
  double exec_at_ = 0;
  std::size_t bytes_read_ = 0;
  std::vector<Arrival> arrivals_;
  std::vector<PatternWatch> watches_;
  PatternWatch probe_{"\x1b[6n"};
  std::size_t probes_answered_ = 0;
  bool reaped_ = false;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  ExitReport report_;
};

// Reads from the sessions until done() holds, the deadline (monotonic
// seconds) has passed or every output has ended. True when done() held.
template <typename Done>
bool pump(std::span<ChildSession* const> sessions, double deadline, Done done);

bool pump_once(std::span<ChildSession* const> sessions, double deadline);

template <typename Done>
bool pump(std::span<ChildSession* const> sessions, double deadline, Done done) {
  while (!done()) {
    if (!pump_once(sessions, deadline)) return done();
  }
  return true;
}

}  // namespace rumo_bench
