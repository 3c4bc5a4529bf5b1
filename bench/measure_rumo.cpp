// Runs the real rumo binary in tmux, on pseudo-terminals and in a pipe and
// prints one table of what it costs the machine and the terminal.
//
//   measure_rumo --rumo PATH [--cmatrix PATH] [--cbonsai PATH] [--valgrind PATH]
//                [--strace PATH] [--runs N] [--paced-seconds S] [--drift-minutes M]
//                [--figures NAME,...] [--in-process NAME=VALUE]...
//
// --figures picks the measurements, all of them when not given: cpu, bytes,
// writes, tick-period, key-latency, start-up, unpaced-rate, memory, wake-ups,
// ppoll, system-calls (which needs --strace), instructions (which needs
// --valgrind), in-process (the figures
// --in-process gives, shown as they are).
// --in-process takes the figures of the in-process benchmarks:
// required_bytes_per_pass, tick_allocations, ride_step_allocations, and the
// seconds of pass_seconds, tick_seconds, ride_step_seconds, figure_line_seconds.
//
// Where the machine's load moves a figure, its verdict compares rumo with a
// peer run at the same time: CPU with cmatrix in the tmux pane beside it,
// tick timing with a bare sleep loop on a pty of its own, memory with the
// same loop idle; the tmux server's CPU beside a server of its own that shows
// cbonsai is a figure, and its reads of the panes per write have the verdict.
// What a pass sends and how often it wakes are counted, not timed. The
// program ends with status 1 when a figure misses its target.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "figures.h"
#include "platform/screen/width_probe.h"
#include "result_table.h"

namespace rumo_bench {
namespace {

enum class Figure {
  kCpu,
  kBytes,
  kWrites,
  kTickPeriod,
  kKeyLatency,
  kStartUp,
  kUnpacedRate,
  kMemory,
  kWakeUps,
  kPpolls,
  kSystemCalls,
  kInstructions,
  kInProcess
};

struct FigureName {
  Figure figure;
  std::string_view option;  // as --figures takes it
  std::string_view label;   // as the table shows it
};

constexpr FigureName kFigureNames[] = {
    {Figure::kCpu, "cpu", "CPU"},
    {Figure::kBytes, "bytes", "output"},
    {Figure::kWrites, "writes", "writes"},
    {Figure::kTickPeriod, "tick-period", "tick timing"},
    {Figure::kKeyLatency, "key-latency", "key latency"},
    {Figure::kStartUp, "start-up", "start-up"},
    {Figure::kUnpacedRate, "unpaced-rate", "unpaced speed"},
    {Figure::kMemory, "memory", "memory"},
    {Figure::kWakeUps, "wake-ups", "wake-ups"},
    {Figure::kPpolls, "ppoll", "ppoll"},
    {Figure::kSystemCalls, "system-calls", "system calls"},
    {Figure::kInstructions, "instructions", "instructions"},
    {Figure::kInProcess, "in-process", "scene alone"},
};

std::string label(Figure figure) {
  return std::string(std::ranges::find(kFigureNames, figure, &FigureName::figure)->label);
}

std::string figure_options() {
  std::string list;
  for (const FigureName& name : kFigureNames) {
    if (!list.empty()) list += ',';
    list += name.option;
  }
  return list;
}

constexpr double kMaxBytesPerSecond = 5000;
// Of what the scene's screen operations need, measured in process.
constexpr double kMaxBytesOverRequired = 1.02;
// Of the floor that the screens at the ticks' ends need (update_floor.h).
constexpr double kMaxBytesOverFloor = 1.25;

// The key is acted on by the next tick.
constexpr double kMaxKeyLatency = kPeriod + 0.002;  // seconds

// Answered at once, the width probe adds only its round trips; never
// answered, it holds the start-up for its whole deadline.
constexpr double kMaxStartUpAnswered = 0.010;  // seconds, besides the round trips
constexpr double kMaxStartUpUnanswered =
    kMaxStartUpAnswered + static_cast<double>(rumo::kWidthProbeDeadlineNs) / rumo::kNsPerSecond;

constexpr double kMinUnpacedTicksPerSecond = 100000;

// About 22.5 is the floor: the 1,292 ticks of a pass that change the screen,
// and about one a second in the waits.
constexpr double kMaxWakeUpsPerSecond = 25;
// Counted over a pass: a wake-up for each tick that changes the screen, and
// hardly one besides.
constexpr double kMaxWakeUpsPerChangingTick = 1.02;
constexpr double kMaxPpollsPerWakeUp = 1.1;

// Unpaced, under callgrind: the user instructions of a whole pass.
constexpr double kMaxPassInstructions = 8e6;
constexpr std::size_t kTopFunctions = 5;

// The machine's load moves CPU time, so rumo's is judged against cmatrix's,
// run at the same time in the same terminal emulator.
constexpr double kMaxCpuOfCmatrix = 0.2;
// The terminal emulator pays a fixed cost for each read of a pane, and reads
// follow writes: rumo writes once for each tick that changes the screen, and
// the emulator should read each write once. What it spends on rumo's output
// against what it spends on cbonsai's, growing its trees, is a figure alone:
// only fewer frames would make it smaller.
constexpr double kMaxServerReadsPerWrite = 1.1;

// The sleep loop beside rumo shows what the machine's load does to a bare
// tick; on top of that, rumo gets the margins it has on a quiet machine.
constexpr double kMaxPeriodOffOverSleepLoop = 0.005;  // of a period
constexpr double kMaxJitterOverSleepLoop = 0.002;     // seconds

// Over whole passes: the pace keeps to an absolute schedule, so no error adds up.
constexpr double kMaxDrift = 0.002;  // seconds

// A program linked as rumo is keeps libc's pages resident, as many as the
// machine's load leaves mapped; what rumo keeps above that is its own.
constexpr double kMaxMemoryOverIdlePeer = 1.0;  // MiB

// The figures the paced runs give.
constexpr Figure kPacedFigures[] = {Figure::kBytes,
                                    Figure::kWrites,
                                    Figure::kTickPeriod,
                                    Figure::kMemory,
                                    Figure::kWakeUps,
                                    Figure::kPpolls,
                                    Figure::kSystemCalls};
// Those of them that take the counted runs.
constexpr Figure kCountedFigures[] = {
    Figure::kBytes, Figure::kWrites, Figure::kWakeUps, Figure::kPpolls, Figure::kSystemCalls};

constexpr const char* kTermsNote =
    "wake-up: rumo woken from a sleep (a voluntary context switch); idle tick: one that changes nothing on the "
    "screen, run early, without a sleep";
constexpr const char* kTracedNote =
    "traced: from two runs beside the paced ones under strace, one on a terminal that is rumo's controlling one, one "
    "in a session with no controlling terminal (setsid), each pass found by its writes as in the counted runs";
constexpr const char* kCountedNote =
    "counted: from runs beside the paced ones with a call counter preloaded into rumo, each write read as a tick's "
    "end; floor: for each run of changed cells a cursor move and its text, runs fewer than 5 cells apart joined";

struct Options {
  std::string rumo;
  std::string cmatrix;
  std::string cbonsai;
  std::string valgrind;
  std::string strace;
  int runs = 3;
  double paced_seconds = 62;
  std::set<Figure> figures;
  std::map<std::string, double> in_process;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "measure_rumo: " << problem << "\n"
            << "usage: measure_rumo --rumo PATH [--cmatrix PATH] [--cbonsai PATH] [--valgrind PATH]\n"
            << "       [--strace PATH] [--runs N] [--paced-seconds S] [--drift-minutes M]\n"
            << "       [--figures NAME,...] [--in-process NAME=VALUE]...\n"
            << "figures: " << figure_options() << "\n";
  std::exit(2);
}

std::set<Figure> parse_figures(const std::string& value) {
  std::set<Figure> figures;
  std::istringstream list(value);
  for (std::string item; std::getline(list, item, ',');) {
    const auto* name = std::ranges::find(kFigureNames, item, &FigureName::option);
    if (name == std::end(kFigureNames)) usage("unknown figure " + item);
    figures.insert(name->figure);
  }
  return figures;
}

Options parse(int argc, char** argv) {
  Options options;
  for (const FigureName& name : kFigureNames) options.figures.insert(name.figure);
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) usage("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--rumo") {
      options.rumo = value;
    } else if (flag == "--cmatrix") {
      options.cmatrix = value;
    } else if (flag == "--cbonsai") {
      options.cbonsai = value;
    } else if (flag == "--valgrind") {
      options.valgrind = value;
    } else if (flag == "--strace") {
      options.strace = value;
    } else if (flag == "--runs") {
      options.runs = std::max(1, std::atoi(value.c_str()));
    } else if (flag == "--paced-seconds") {
      options.paced_seconds = std::atof(value.c_str());
    } else if (flag == "--drift-minutes") {
      options.paced_seconds = 60 * std::atof(value.c_str());
    } else if (flag == "--figures") {
      options.figures = parse_figures(value);
    } else if (flag == "--in-process") {
      const std::size_t equals = value.find('=');
      if (equals == std::string::npos) usage("--in-process wants NAME=VALUE");
      options.in_process[value.substr(0, equals)] = std::atof(value.c_str() + equals + 1);
    } else {
      usage("unknown option " + flag);
    }
  }
  if (options.rumo.empty()) usage("--rumo is required");
  if (access(options.rumo.c_str(), X_OK) != 0) usage("cannot run " + options.rumo);
  return options;
}

// No verdict on a figure that could not be measured.
std::optional<bool> verdict(double value, bool passed) {
  if (std::isnan(value)) return std::nullopt;
  return passed;
}

std::string of(std::size_t count) { return std::to_string(count); }

std::string median_note(std::size_t count) { return count == 1 ? "" : "; median of " + of(count); }

void add_tmux_servers(ResultTable& table, const CpuInTmux& cpu, const Options& options) {
  const std::string name = label(Figure::kCpu);
  const double rumo = cpu.rumo_server_cpu_seconds / cpu.seconds * 100;
  table.add(name,
            "a tmux server of its own, " + of(cpu.rumo_cpu_seconds.size()) + " panes of rumo alone, the same time",
            fixed(rumo, 3, "% of a core"),
            "-",
            std::nullopt);
  if (options.cbonsai.empty()) {
    table.add(name,
              "the tmux server's CPU for rumo against that for cbonsai",
              "n/a",
              "- (cbonsai not installed)",
              std::nullopt);
  } else {
    const double peer = cpu.cbonsai_server_cpu_seconds / cpu.seconds * 100;
    table.add(
        name, "  one with as many of cbonsai -l -i, the same time", fixed(peer, 3, "% of a core"), "-", std::nullopt);
    table.add(name,
              "the tmux server's CPU for rumo against that for cbonsai",
              fixed(rumo / peer, 3) + " x cbonsai",
              "-",
              std::nullopt);
  }
  const double panes = static_cast<double>(cpu.rumo_cpu_seconds.size());
  const double reads_per_write = cpu.rumo_server_reads / cpu.lone_rumo_writes;
  table.add(name,
            "the server of rumo alone: its reads of the panes for rumo's writes",
            fixed(reads_per_write, 3) + " x (" + fixed(cpu.rumo_server_reads / panes, 0) + " for " +
                fixed(cpu.lone_rumo_writes / panes, 0) + " a pane)",
            "<= " + fixed(kMaxServerReadsPerWrite, 2) + " x",
            verdict(reads_per_write, reads_per_write <= kMaxServerReadsPerWrite));
}

// rumo's own CPU against cmatrix's, each in a pane of one tmux server.
void add_programs(ResultTable& table, const CpuInTmux& cpu) {
  const std::string name = label(Figure::kCpu);
  const std::string target = "<= " + fixed(kMaxCpuOfCmatrix, 1) + " x cmatrix";
  auto share = [&cpu](const std::vector<double>& seconds) { return median(seconds) / cpu.seconds * 100; };
  const double rumo = share(cpu.rumo_cpu_seconds);
  table.add(name,
            "rumo in an 80 x 25 tmux pane, over a whole pass (" + fixed(cpu.seconds, 1, "s") +
                median_note(cpu.rumo_cpu_seconds.size()) + ")",
            fixed(rumo, 3, "% of a core"),
            "-",
            std::nullopt);
  if (cpu.cmatrix_cpu_seconds.empty()) {
    table.add(name, "rumo's CPU against cmatrix's", "n/a", target + " (cmatrix not installed)", std::nullopt);
    return;
  }
  const double peer = share(cpu.cmatrix_cpu_seconds);
  table.add(name,
            "cmatrix, default options, in the pane beside each, over the same time",
            fixed(peer, 3, "% of a core"),
            "-",
            std::nullopt);
  const double ratio = rumo / peer;
  table.add(name,
            "rumo's CPU against cmatrix's",
            fixed(ratio, 3) + " x cmatrix",
            target,
            verdict(ratio, ratio <= kMaxCpuOfCmatrix));
}

void add_cpu(ResultTable& table, const Options& options) {
  CpuInTmux cpu;
  try {
    cpu = measure_cpu_in_tmux(options.rumo, options.cmatrix, options.cbonsai, options.runs);
  } catch (const std::exception& error) {
    table.add(label(Figure::kCpu),
              "rumo in a tmux pane, over a whole pass",
              "n/a",
              "<= " + fixed(kMaxCpuOfCmatrix, 1) + " x cmatrix",
              std::nullopt);
    table.note(std::string("CPU not measured: ") + error.what());
    return;
  }
  add_programs(table, cpu);
  add_tmux_servers(table, cpu, options);
}

template <typename Run, typename Field>
double median_of(const std::vector<Run>& runs, Field field) {
  std::vector<double> values;
  for (const Run& run : runs) values.push_back(field(run));
  return median(values);
}

double count(std::size_t value) { return static_cast<double>(value); }

// The paced figures, each from the same runs, and the counted ones from the
// runs beside them.
struct Paced {
  const Options& options;
  const PacedFigures& figures;
  std::string median;  // "median of 3 side by side"
};

// A counted figure: a ratio to what the same pass needs, the median of the
// runs'. measure gets what the ratio is against, with its median count.
struct CountedRatio {
  std::string figure;
  std::string measure;
  double (*numerator)(const CountedPass&);
  double (*denominator)(const CountedPass&);
  double most;
  std::string unit;  // of the numerator's count
};

void add_counted_ratio(ResultTable& table, const Paced& paced, const CountedRatio& ratio) {
  const std::vector<CountedPass>& passes = paced.figures.counted;
  const std::string target = "<= " + fixed(ratio.most, 2) + " x";
  if (passes.empty()) {
    table.add(ratio.figure, ratio.measure, "n/a", target, std::nullopt);
    return;
  }
  const double value =
      median_of(passes, [&](const CountedPass& pass) { return ratio.numerator(pass) / ratio.denominator(pass); });
  const double against = median_of(passes, ratio.denominator);
  const double counted = median_of(passes, ratio.numerator);
  table.add(ratio.figure,
            ratio.measure + " (" + fixed(against, 0, ratio.unit) + ")",
            fixed(value, 3) + " x (" + fixed(counted, 0, ratio.unit) + ")",
            target,
            verdict(value, value <= ratio.most));
}

void add_wake_ups(ResultTable& table, const Paced& paced) {
  const double rate = median_of(paced.figures.runs, [](const PacedRun& run) { return run.wake_ups_per_second; });
  table.add(label(Figure::kWakeUps),
            "wake-ups a second, over a pass (" + paced.median + ")",
            fixed(rate, 1, "/s"),
            "<= " + fixed(kMaxWakeUpsPerSecond, 0, "/s"),
            verdict(rate, rate <= kMaxWakeUpsPerSecond));
  add_counted_ratio(table,
                    paced,
                    {label(Figure::kWakeUps),
                     "wake-ups of a pass, counted, against its ticks that change the screen",
                     [](const CountedPass& pass) { return count(pass.wake_ups); },
                     [](const CountedPass& pass) { return count(pass.changing_ticks); },
                     kMaxWakeUpsPerChangingTick,
                     ""});
}

void add_ppolls(ResultTable& table, const Paced& paced) {
  add_counted_ratio(table,
                    paced,
                    {label(Figure::kPpolls),
                     "ppoll calls of a pass, counted, against its wake-ups",
                     [](const CountedPass& pass) { return count(pass.ppolls); },
                     [](const CountedPass& pass) { return count(pass.wake_ups); },
                     kMaxPpollsPerWakeUp,
                     ""});
}

// A tick that changes nothing on the screen has nothing to write; a repaint
// may take a write of its own.
void add_writes(ResultTable& table, const Paced& paced) {
  const std::vector<CountedPass>& passes = paced.figures.counted;
  const std::string name = label(Figure::kWrites);
  const std::string measure = "writes of a pass, counted, against its ticks that change the screen";
  if (passes.empty()) {
    table.add(name, measure, "n/a", "<= those + repaints", std::nullopt);
    return;
  }
  const double writes = median_of(passes, [](const CountedPass& pass) { return count(pass.writes); });
  const double ticks = median_of(passes, [](const CountedPass& pass) { return count(pass.changing_ticks); });
  const double repaints = median_of(passes, [](const CountedPass& pass) { return count(pass.repaints); });
  const double over = median_of(passes, [](const CountedPass& pass) {
    return count(pass.writes) - count(pass.changing_ticks) - count(pass.repaints);
  });
  table.add(name,
            measure + " (" + fixed(ticks, 0) + ")",
            fixed(writes, 0),
            "<= those + " + fixed(repaints, 0) + " repaints",
            verdict(over, over <= 0));
}

void add_bytes(ResultTable& table, const Paced& paced) {
  const std::vector<PacedRun>& runs = paced.figures.runs;
  const std::string name = label(Figure::kBytes);
  const double rate = median_of(runs, [](const PacedRun& run) { return run.bytes_per_second; });
  table.add(name,
            "bytes a second to the terminal, over a pass (" + paced.median + ")",
            fixed(rate, 0, "B/s"),
            "<= " + fixed(kMaxBytesPerSecond, 0, "B/s"),
            verdict(rate, rate <= kMaxBytesPerSecond));
  const double per_pass = median_of(runs, [](const PacedRun& run) { return run.bytes_per_pass; });
  const std::string target = "<= " + fixed(kMaxBytesOverRequired, 2) + " x";
  const auto required = paced.options.in_process.find("required_bytes_per_pass");
  if (required == paced.options.in_process.end()) {
    table.add(name, "bytes of a pass", fixed(per_pass, 0, "B"), "-", std::nullopt);
    return;
  }
  const double ratio = per_pass / required->second;
  table.add(name,
            "bytes of a pass, against those its drawing makes in memory (" + fixed(required->second, 0, "B") + ")",
            fixed(ratio, 4) + " x (" + fixed(per_pass, 0, "B") + ")",
            target,
            verdict(ratio, ratio <= kMaxBytesOverRequired));
}

void add_bytes_over_floor(ResultTable& table, const Paced& paced) {
  add_counted_ratio(table,
                    paced,
                    {label(Figure::kBytes),
                     "bytes of a pass, counted, against the floor of its screens",
                     [](const CountedPass& pass) { return count(pass.bytes); },
                     [](const CountedPass& pass) { return count(pass.floor_bytes); },
                     kMaxBytesOverFloor,
                     "B"});
}

// What the window's size is read with costs a system call: where SIGWINCH
// tells of a resize there is no need for one, and where none comes (the
// terminal is not rumo's controlling one) one before a frame goes out is
// enough.
constexpr std::size_t kMostSizeReadsPerChangingTick = 1;

void add_system_calls(ResultTable& table, const Paced& paced) {
  const std::string name = label(Figure::kSystemCalls);
  const auto where = [](const TracedPass& traced) {
    return std::string(traced.controlling ? "on rumo's controlling terminal" : "on one that is not rumo's controlling");
  };
  if (paced.figures.traced.empty()) {
    const std::string why = paced.options.strace.empty() ? " (strace not installed)" : "";
    table.add(name, "window size reads of a pass, traced", "n/a", "0 / <= 1 a changing tick" + why, std::nullopt);
    return;
  }
  for (const TracedPass& traced : paced.figures.traced) {
    std::vector<std::pair<std::string, std::size_t>> kinds(traced.calls.begin(), traced.calls.end());
    std::ranges::sort(kinds, std::greater{}, &std::pair<std::string, std::size_t>::second);
    std::size_t all = 0;
    for (const auto& [kind, calls] : kinds) all += calls;
    table.add(
        name,
        "system calls of a pass, traced, " + where(traced) + " (" + of(traced.pass.changing_ticks) + " changing ticks)",
        of(all),
        "-",
        std::nullopt);
    for (const auto& [kind, calls] : kinds) table.add(name, "  " + kind, of(calls), "-", std::nullopt);
    if (traced.controlling) {
      table.add(name,
                "window size reads (ioctl TIOCGWINSZ) of that pass: SIGWINCH tells of a resize",
                of(traced.size_reads),
                "0",
                traced.size_reads == 0);
    } else {
      const double most = count(traced.pass.changing_ticks * kMostSizeReadsPerChangingTick);
      table.add(name,
                "window size reads (ioctl TIOCGWINSZ) of that pass: none tells of a resize",
                of(traced.size_reads),
                "<= " + fixed(most, 0) + " (1 a changing tick)",
                count(traced.size_reads) <= most);
    }
  }
}

std::string period_text(double period) {
  const double off = (period - kPeriod) / kPeriod * 100;
  return fixed(period * 1e3, 4, "ms") + " (" + (off >= 0 ? "+" : "") + fixed(off, 3, "%") + ")";
}

void add_tick_period(ResultTable& table, const Paced& paced) {
  const std::vector<PacedRun>& runs = paced.figures.runs;
  const TickPeriodFigures& peer = paced.figures.sleep_loop_ticks;
  const std::string name = label(Figure::kTickPeriod);
  const double period = median_of(runs, [](const PacedRun& run) { return run.ticks.mean_period; });
  const double off_more = (std::abs(period - kPeriod) - std::abs(peer.mean_period - kPeriod)) / kPeriod;
  table.add(name,
            "mean time from tick to tick (" + paced.median + ")",
            period_text(period),
            "off by <= the loop's + " + fixed(kMaxPeriodOffOverSleepLoop * 100, 1, "%"),
            verdict(off_more, off_more <= kMaxPeriodOffOverSleepLoop));
  table.add(name,
            "  a bare loop beside them, sleeping tick to tick at that pace",
            period_text(peer.mean_period),
            "-",
            std::nullopt);
  const double intervals =
      median_of(runs, [](const PacedRun& run) { return static_cast<double>(run.ticks.intervals); });
  const double mean_dev = median_of(runs, [](const PacedRun& run) { return run.ticks.mean_abs_deviation; });
  table.add(name,
            "jitter of screen changes, idle ticks left out: mean of " + fixed(intervals, 0),
            fixed(mean_dev * 1e3, 3, "ms"),
            "-",
            std::nullopt);
  table.add(name, "  the bare loop's", fixed(peer.mean_abs_deviation * 1e3, 3, "ms"), "-", std::nullopt);
  const double p99 = median_of(runs, [](const PacedRun& run) { return run.ticks.p99_abs_deviation; });
  const double over = p99 - peer.p99_abs_deviation;
  table.add(name,
            "jitter that 99 % of them keep within",
            fixed(p99 * 1e3, 3, "ms"),
            "<= the loop's + " + fixed(kMaxJitterOverSleepLoop * 1e3, 0, "ms"),
            verdict(over, over <= kMaxJitterOverSleepLoop));
  table.add(name, "  the bare loop's", fixed(peer.p99_abs_deviation * 1e3, 3, "ms"), "-", std::nullopt);
  const double drift = median_of(runs, [](const PacedRun& run) { return run.drift; });
  std::size_t passes = 0;
  for (const PacedRun& run : runs) passes = std::max(passes, run.passes);
  const double pass_seconds = static_cast<double>(rumo::kTicksPerPass) * kPeriod;
  table.add(name,
            "end of " + of(passes) + (passes == 1 ? " whole pass" : " whole passes") + " (" +
                of(passes * rumo::kTicksPerPass) + " ticks) against " +
                fixed(pass_seconds * static_cast<double>(passes), 3, "s"),
            fixed(drift * 1e3, 2, "ms"),
            "within " + fixed(kMaxDrift * 1e3, 0, "ms") + " either way",
            verdict(drift, std::abs(drift) <= kMaxDrift));
}

void add_memory(ResultTable& table, const Paced& paced) {
  constexpr double kKibPerMib = 1024;
  const std::string name = label(Figure::kMemory);
  const double peak = median_of(paced.figures.runs,
                                [](const PacedRun& run) { return static_cast<double>(run.max_rss_kib) / kKibPerMib; });
  const double peer = static_cast<double>(paced.figures.idle_peer_max_rss_kib) / kKibPerMib;
  const double above = peak - peer;
  table.add(name,
            "the most memory rumo had in use, resident (" + paced.median + ")",
            fixed(peak, 2, "MiB"),
            "-",
            std::nullopt);
  table.add(name, "  an idle program linked as rumo is, beside them", fixed(peer, 2, "MiB"), "-", std::nullopt);
  table.add(name,
            "rumo's above that idle program's",
            fixed(above, 2, "MiB"),
            "<= " + fixed(kMaxMemoryOverIdlePeer, 2, "MiB"),
            verdict(above, above <= kMaxMemoryOverIdlePeer));
}

// The memory figure is read when a run ends, as the banner key ends it.
void add_ending(ResultTable& table, const Paced& paced) {
  const std::vector<PacedRun>& runs = paced.figures.runs;
  const auto clean = static_cast<std::size_t>(std::ranges::count_if(runs, &PacedRun::exited_cleanly));
  table.add("ending",
            "a key ends each paced run with the banner and status 0",
            of(clean) + " of " + of(runs.size()),
            "all",
            clean == runs.size());
}

void add_paced(ResultTable& table, const Options& options) {
  const bool counted =
      std::ranges::any_of(kCountedFigures, [&options](Figure figure) { return options.figures.contains(figure); });
  const PacedFigures figures =
      measure_paced(options.rumo,
                    options.runs,
                    options.paced_seconds,
                    counted,
                    options.figures.contains(Figure::kSystemCalls) ? options.strace : std::string());
  const std::string median =
      figures.runs.size() == 1 ? "one run" : "median of " + of(figures.runs.size()) + " side by side";
  const Paced paced{options, figures, median};
  const std::pair<Figure, void (*)(ResultTable&, const Paced&)> adders[] = {
      {Figure::kWakeUps, add_wake_ups},
      {Figure::kPpolls, add_ppolls},
      {Figure::kBytes, add_bytes},
      {Figure::kBytes, add_bytes_over_floor},
      {Figure::kWrites, add_writes},
      {Figure::kTickPeriod, add_tick_period},
      {Figure::kMemory, add_memory},
      {Figure::kSystemCalls, add_system_calls},
  };
  for (const auto& [figure, add] : adders) {
    if (options.figures.contains(figure)) add(table, paced);
  }
  add_ending(table, paced);
  if (!counted) return;
  table.note(std::string(kCountedNote) + "; medians of " + of(figures.counted.size()));
  for (const std::string& failure : figures.counting_failures) table.note("a run not counted: " + failure);
  if (!figures.traced.empty() || !figures.tracing_failures.empty()) table.note(kTracedNote);
  for (const std::string& failure : figures.tracing_failures) table.note("a run not traced: " + failure);
}

void add_key_latency(ResultTable& table, const Options& options, const std::string& key_name, const std::string& key,
                     const std::string& argument, const std::string& what_runs) {
  constexpr int kKeys = 20;
  KeyLatency keys = measure_key_latency(options.rumo, key, argument, kKeys);
  const std::string target = "<= " + fixed(kMaxKeyLatency * 1e3, 2, "ms") + " (a tick + 2 ms)";
  const double typical = median(keys.latencies);
  const double worst = keys.latencies.empty() ? NAN : *std::max_element(keys.latencies.begin(), keys.latencies.end());
  const std::string missed = keys.missed == 0 ? "" : ", " + of(keys.missed) + " never";
  const std::string measure = key_name + " to the screen cleared for " + what_runs;
  table.add(label(Figure::kKeyLatency),
            measure + " (median of " + of(keys.latencies.size()) + missed + ")",
            fixed(typical * 1e3, 2, "ms"),
            target,
            verdict(typical, typical <= kMaxKeyLatency && keys.missed == 0));
  table.add(label(Figure::kKeyLatency),
            "  the slowest of them",
            fixed(worst * 1e3, 2, "ms"),
            target,
            verdict(worst, worst <= kMaxKeyLatency && keys.missed == 0));
}

void add_start_ups(ResultTable& table, const Options& options) {
  constexpr int kStarts = 5;
  for (bool answer : {true, false}) {
    StartUp start = measure_start_up(options.rumo, answer, kStarts);
    const double typical = median(start.seconds);
    const double limit = answer ? kMaxStartUpAnswered : kMaxStartUpUnanswered;
    const std::string measure =
        answer ? "start to first frame, " + of(start.probe_requests) + " width queries answered at once"
               : "the same, with a terminal that never answers them";
    const std::string target =
        "<= " + fixed(limit * 1e3, 0, "ms") +
        (answer ? "" : " (rumo waits " + fixed(static_cast<double>(rumo::kWidthProbeDeadlineNs) / 1e6, 0, "ms") + ")");
    table.add(label(Figure::kStartUp),
              measure + " (median of " + of(start.seconds.size()) + ")",
              fixed(typical * 1e3, 2, "ms"),
              target,
              verdict(typical, typical <= limit));
  }
}

void add_unpaced(ResultTable& table, const Options& options) {
  Unpaced unpaced = measure_unpaced(options.rumo, 3, 3);
  const double rate = median(unpaced.ticks_per_second);
  table.add(label(Figure::kUnpacedRate),
            "ticks a second with no pace and no terminal, into a pipe (median of " +
                of(unpaced.ticks_per_second.size()) + ")",
            fixed(rate, 0, "/s"),
            ">= " + fixed(kMinUnpacedTicksPerSecond, 0, "/s"),
            verdict(rate, rate >= kMinUnpacedTicksPerSecond));
}

void add_instructions(ResultTable& table, const Options& options) {
  const std::string name = label(Figure::kInstructions);
  const std::string measure = "user instructions of a pass, unpaced, on a pty, under callgrind";
  const std::string target = "<= " + fixed(kMaxPassInstructions / 1e6, 0, "M");
  if (options.valgrind.empty()) {
    table.add(name, measure, "n/a", target + " (valgrind not installed)", std::nullopt);
    return;
  }
  Instructions instructions;
  try {
    instructions = measure_instructions(options.rumo, options.valgrind, kTopFunctions);
  } catch (const std::exception& error) {
    table.add(name, measure, "n/a", target, std::nullopt);
    table.note(std::string("instructions not counted: ") + error.what());
    return;
  }
  table.add(name,
            measure + " (least of " + of(instructions.passes) + ")",
            fixed(instructions.pass / 1e6, 3, "M"),
            target,
            verdict(instructions.pass, instructions.pass <= kMaxPassInstructions));
  for (const Instructions::Function& function : instructions.top) {
    table.add(name,
              "  " + function.name,
              fixed(function.instructions / 1e6, 2, "M") + " (" +
                  fixed(function.instructions / instructions.pass * 100, 1, "%") + ")",
              "-",
              std::nullopt);
  }
}

// The in-process benchmarks' medians, as run_benchmarks hands them over.
void add_in_process(ResultTable& table, const Options& options) {
  const std::map<std::string, double>& in_process = options.in_process;
  const std::pair<const char*, std::string> times[] = {
      {"pass_seconds", "a whole pass of " + of(rumo::kTicksPerPass) + " ticks, drawn into memory"},
      {"tick_seconds", "one tick: clock, keys and twinkling star"},
      {"ride_step_seconds", "one ride step: wheel, road ripples and roadside strips"},
      {"figure_line_seconds", "one line of the figure, encoded for the terminal"},
  };
  for (const auto& [key, measure] : times) {
    if (!in_process.contains(key)) continue;
    const double seconds = in_process.at(key);
    const std::string value = seconds >= 1e-4 ? fixed(seconds * 1e3, 3, "ms") : fixed(seconds * 1e9, 1, "ns");
    table.add(label(Figure::kInProcess), measure, value, "-", std::nullopt);
  }
  const std::pair<const char*, const char*> counts[] = {{"tick_allocations", "memory allocations in a tick"},
                                                        {"ride_step_allocations", "memory allocations in a ride step"}};
  for (const auto& [key, measure] : counts) {
    if (!in_process.contains(key)) continue;
    const double count = in_process.at(key);
    table.add(label(Figure::kInProcess), measure, fixed(count, count == std::floor(count) ? 0 : 3), "0", count == 0);
  }
}

}  // namespace
}  // namespace rumo_bench

int main(int argc, char** argv) {
  using namespace rumo_bench;
  const Options options = parse(argc, argv);
  ResultTable table;
  const auto& figures = options.figures;
  if (figures.contains(Figure::kCpu)) add_cpu(table, options);
  if (std::ranges::any_of(kPacedFigures, [&figures](Figure figure) { return figures.contains(figure); })) {
    add_paced(table, options);
  }
  if (figures.contains(Figure::kKeyLatency)) {
    add_key_latency(table, options, "Esc", "\x1b", "", "OASYS");
    add_key_latency(table, options, "a letter", "k", "true", "the command line");
  }
  if (figures.contains(Figure::kStartUp)) add_start_ups(table, options);
  if (figures.contains(Figure::kUnpacedRate)) add_unpaced(table, options);
  if (figures.contains(Figure::kInstructions)) add_instructions(table, options);
  if (figures.contains(Figure::kInProcess)) add_in_process(table, options);
  table.note(kTermsNote);
  table.print(std::cout);
  return table.all_passed() ? 0 : 1;
}
