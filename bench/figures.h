// The whole-program measurements of rumo, each a run (or a series of runs)
// of the real binary.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "child_session.h"
#include "scene/choreography.h"
#include "timing_statistics.h"

namespace rumo_bench {

// The runner the measurements start their children with, as the process
// tests do.
using rumo::testing::Arrival;
using rumo::testing::ChildSession;
using rumo::testing::Environment;
using rumo::testing::ExitReport;
using rumo::testing::Hit;
using rumo::testing::monotonic_seconds;
using rumo::testing::pump;
using rumo::testing::SessionOptions;

inline constexpr double kTicksPerSecond = 60;
inline constexpr double kPeriod = 1 / kTicksPerSecond;
// The top line of the rider beside the cycle, in UTF-8 as a terminal shows it
// where "○" takes one column (so with a blank after it), as on the sessions
// here and in the C library's widths: the second frame of the mount and the
// third last of the dismount, so every other time it comes to show on the
// screen begins a pass of rumo::kTicksPerPass ticks. It is looked for on the
// screen: rumo sends only what changes, so it need not come whole.
inline constexpr const char* kPassMarker = "\xE2\x97\x8B  _\xEF\xBD\xA1\xEF\xBD\xA1_";
inline constexpr const char* kClearScreen = "\x1b[2J";
inline constexpr const char* kStarMark = "*";  // first in the star line: the first frame

// The size of every terminal the runs get: the runner's pseudo-terminals
// and the tmux panes.
inline constexpr int kTerminalRows = 25;
inline constexpr int kTerminalColumns = 80;

// How wide the runs' terminals answer each character of the width probe:
// "○" takes one column there, as kPassMarker has it.
inline constexpr int kProbeAnswerWidth = 1;

// The environment every run of rumo gets: a UTF-8 terminal at the default pace.
Environment rumo_environment();

// CPU as a user's terminal costs it: pairs of rumo and cmatrix (with its
// default options, when its path is given), each in an 80 x 25 pane of one
// tmux server, side by side, all read over the same stretch: the time of a
// whole pass, rumo::kTicksPerPass ticks, from rumo's first frame.
// Beside them, over the same stretch, two tmux servers of their own, one
// with as many copies of rumo alone, one with as many of cbonsai (live and
// endless, when its path is given): what the terminal emulator spends on
// each program's output, since one server's time cannot be split between
// its panes.
struct CpuInTmux {
  double seconds = 0;
  std::vector<double> rumo_cpu_seconds;  // each one's run time over the stretch
  std::vector<double> cmatrix_cpu_seconds;
  double rumo_server_cpu_seconds = NAN;  // the server's run time over the stretch
  double cbonsai_server_cpu_seconds = NAN;
  // Over the stretch: the read calls of the server that shows rumo alone,
  // which with no client attached are its reads of the panes, and the write
  // calls of the copies of rumo in its panes, all of them together.
  double rumo_server_reads = NAN;
  double lone_rumo_writes = NAN;
};

CpuInTmux measure_cpu_in_tmux(const std::string& rumo, const std::string& cmatrix, const std::string& cbonsai,
                              int pairs);

struct PacedRun {
  long max_rss_kib = 0;
  std::size_t passes = 0;  // whole passes between markers
  // Without a whole pass these stay NaN.
  double bytes_per_pass = NAN;       // from the first pass marker to the next
  double bytes_per_second = NAN;     // over that pass
  double wake_ups_per_second = NAN;  // voluntary context switches over that pass
  double drift = NAN;                // seconds, over all whole passes seen
  TickPeriodFigures ticks;
  bool exited_cleanly = false;  // exit status 0 on the banner key
};

// A whole pass of rumo on an 80 x 25 narrow UTF-8 pty, counted, not timed:
// from its stream and from its own calls, as the call counter preloaded into
// it records them. Each write stands for the end of the tick that made it,
// as rumo writes once a tick what the tick drew.
struct CountedPass {
  std::size_t bytes = 0;        // of the writes
  std::size_t floor_bytes = 0;  // what the screens after them need (update_floor.h)
  std::size_t writes = 0;
  std::size_t changing_ticks = 0;  // writes after which the screen differs
  std::size_t repaints = 0;        // screen clears sent
  std::size_t ppolls = 0;
  std::size_t wake_ups = 0;  // voluntary context switches
  // The writes, counted from 0, after which the pass begins (left out) and
  // ends (counted).
  std::size_t first_write = 0;
  std::size_t last_write = 0;
};

// Every system call rumo makes over a whole pass, by kind, from a run
// traced by strace beside the counted ones, on a terminal that is rumo's
// controlling one or on one that is not. Traced, not timed.
struct TracedPass {
  bool controlling = true;
  CountedPass pass;  // its stream, as the counted runs' is read
  std::map<std::string, std::size_t> calls;
  std::size_t size_reads = 0;  // of the window's size: ioctl TIOCGWINSZ
};

struct PacedFigures {
  std::vector<PacedRun> runs;
  // From as many runs beside them with the call counter, when asked for; a
  // run that could not be counted says why instead.
  std::vector<CountedPass> counted;
  std::vector<std::string> counting_failures;
  // Traced runs, when strace was given, on a controlling terminal and not.
  std::vector<TracedPass> traced;
  std::vector<std::string> tracing_failures;
  // The peers every run has beside it: bench/sleep_loop ticking at rumo's
  // pace, measured as rumo is, and the same program idle.
  TickPeriodFigures sleep_loop_ticks;
  long idle_peer_max_rss_kib = 0;
};

// runs sessions of rumo side by side, with the peers of PacedFigures and,
// when `counted`, as many counted runs, and the traced ones where `strace`
// is not empty, for at least min_seconds and until each rumo has shown a
// whole pass.
PacedFigures measure_paced(const std::string& rumo, int runs, double min_seconds, bool counted,
                           const std::string& strace);

struct KeyLatency {
  std::vector<double> latencies;  // seconds from the key to the clearing
  std::size_t missed = 0;         // keys after which no clearing came
};

// With COMSPEC=/bin/true: key is sent at random phases of the tick, each time
// once the scene has come back. argument, when not empty, is rumo's command line.
KeyLatency measure_key_latency(const std::string& rumo, const std::string& key, const std::string& argument,
                               int repetitions);

struct StartUp {
  std::vector<double> seconds;     // exec to the first frame
  std::size_t probe_requests = 0;  // of the last run
};

StartUp measure_start_up(const std::string& rumo, bool answer_probe, int repetitions);

struct Unpaced {
  std::vector<double> ticks_per_second;
};

// RUMO_TICKS_PER_SECOND=0, output into a pipe, no controlling terminal.
Unpaced measure_unpaced(const std::string& rumo, double seconds, int repetitions);

// User instructions of a whole pass of rumo::kTicksPerPass ticks, counted by
// valgrind's callgrind: unpaced, on a pty answered as the paced runs' are,
// since the terminal's path is the one to count. The least of the passes of
// a few seconds: in some seconds the clock has the scene draw more.
struct Instructions {
  struct Function {
    std::string name;     // qualified, without its parameters
    double instructions;  // its own, not those of what it calls
  };
  double pass = NAN;
  std::vector<Function> top;  // those that took most in that pass, most first
  std::size_t passes = 0;     // whole passes counted
};

// Throws, saying why, when callgrind gives no whole pass.
Instructions measure_instructions(const std::string& rumo, const std::string& valgrind, std::size_t top);

}  // namespace rumo_bench
