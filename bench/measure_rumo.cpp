// Runs the real rumo binary on pseudo-terminals and in a pipe and prints one
// table of what it costs the machine and the terminal.
//
//   measure_rumo --rumo PATH [--cmatrix PATH] [--runs N] [--paced-seconds S]
//                [--drift-minutes M] [--figures NAME,...] [--in-process NAME=VALUE]...
//
// --figures picks the measurements, all of them when not given: cpu, bytes,
// tick-period, key-latency, start-up, unpaced-rate, memory, wake-ups, allocations.
// --in-process takes the figures of the in-process benchmarks:
// required_bytes_per_pass, tick_allocations, ride_step_allocations.
//
// Where the machine's load moves a figure, its verdict compares rumo with a
// peer run at the same time: CPU with cmatrix, tick timing with a bare sleep
// loop on a pty of its own, memory with the same loop idle.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

enum class Figure { kCpu, kBytes, kTickPeriod, kKeyLatency, kStartUp, kUnpacedRate, kMemory, kWakeUps, kAllocations };

struct FigureName {
  Figure figure;
  std::string_view option;  // as --figures takes it
  std::string_view label;   // as the table shows it
};

constexpr FigureName kFigureNames[] = {
    {Figure::kCpu, "cpu", "CPU"},
    {Figure::kBytes, "bytes", "bytes"},
    {Figure::kTickPeriod, "tick-period", "tick period"},
    {Figure::kKeyLatency, "key-latency", "key latency"},
    {Figure::kStartUp, "start-up", "start-up"},
    {Figure::kUnpacedRate, "unpaced-rate", "unpaced rate"},
    {Figure::kMemory, "memory", "memory"},
    {Figure::kWakeUps, "wake-ups", "wake-ups"},
    {Figure::kAllocations, "allocations", "allocations"},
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

// The key is acted on by the next tick.
constexpr double kMaxKeyLatency = kPeriod + 0.002;  // seconds

// Answered at once, the width probe adds only its round trips; never
// answered, it holds the start-up for its whole deadline.
constexpr double kMaxStartUpAnswered = 0.010;  // seconds, besides the round trips
constexpr double kMaxStartUpUnanswered = kMaxStartUpAnswered + static_cast<double>(rumo::kWidthProbeDeadlineNs) / rumo::kNsPerSecond;

constexpr double kMinUnpacedTicksPerSecond = 100000;

// About 22.5 is the floor: the 1,292 ticks of a pass that change the screen,
// and about one a second in the waits.
constexpr double kMaxWakeUpsPerSecond = 25;

// The machine's load moves CPU time, so rumo's is judged against cmatrix's,
// run at the same time.
constexpr double kMaxCpuOfCmatrix = 0.2;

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
constexpr Figure kPacedFigures[] = {Figure::kCpu, Figure::kBytes, Figure::kTickPeriod, Figure::kMemory,
                                    Figure::kWakeUps};

struct Options {
  std::string rumo;
  std::string cmatrix;
  int runs = 3;
  double paced_seconds = 62;
  std::set<Figure> figures;
  std::map<std::string, double> in_process;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "measure_rumo: " << problem << "\n"
            << "usage: measure_rumo --rumo PATH [--cmatrix PATH] [--runs N] [--paced-seconds S]\n"
            << "       [--drift-minutes M] [--figures NAME,...] [--in-process NAME=VALUE]...\n"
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

template <typename Field>
double median_of(const std::vector<PacedRun>& runs, Field field) {
  std::vector<double> values;
  for (const PacedRun& run : runs) values.push_back(field(run));
  return median(values);
}

// The paced figures, each from the same runs.
struct Paced {
  const Options& options;
  const PacedFigures& figures;
  std::string note;  // after the first measure of a figure
};

void add_cpu(ResultTable& table, const Paced& paced) {
  const std::vector<PacedRun>& runs = paced.figures.runs;
  const double rumo_cpu = median_of(runs, [](const PacedRun& run) { return run.cpu_seconds / run.seconds * 60; });
  const std::string target = "<= " + fixed(kMaxCpuOfCmatrix, 1) + " x cmatrix";
  table.add(label(Figure::kCpu), "CPU s per minute" + paced.note, fixed(rumo_cpu, 4, "s"), "-", std::nullopt);
  table.add(label(Figure::kCpu), "% of one core", fixed(rumo_cpu / 60 * 100, 3, "%"), "-", std::nullopt);
  if (paced.figures.cmatrix_cpu_seconds) {
    const double peer = *paced.figures.cmatrix_cpu_seconds / paced.figures.cmatrix_seconds * 60;
    const double ratio = rumo_cpu / peer;
    table.add(label(Figure::kCpu), "cmatrix CPU s per minute, run at the same time", fixed(peer, 4, "s"), "-",
              std::nullopt);
    table.add(label(Figure::kCpu), "rumo's CPU against cmatrix's", fixed(ratio, 3) + " x cmatrix", target,
              verdict(ratio, ratio <= kMaxCpuOfCmatrix));
  } else {
    table.add(label(Figure::kCpu), "rumo's CPU against cmatrix's", "n/a", target + " (cmatrix not installed)",
              std::nullopt);
  }
  // The CPU figures count up to the exit that the banner key brings.
  const bool clean = std::ranges::all_of(runs, &PacedRun::exited_cleanly);
  table.add(label(Figure::kCpu), "banner key ends every paced run with status 0", clean ? "yes" : "no", "yes", clean);
}

void add_bytes(ResultTable& table, const Paced& paced) {
  const std::vector<PacedRun>& runs = paced.figures.runs;
  const double rate = median_of(runs, [](const PacedRun& run) { return run.bytes_per_second; });
  table.add(label(Figure::kBytes), "bytes per second over a pass" + paced.note, fixed(rate, 0, "B/s"),
            "<= " + fixed(kMaxBytesPerSecond, 0, "B/s"), verdict(rate, rate <= kMaxBytesPerSecond));
  const double per_pass = median_of(runs, [](const PacedRun& run) { return run.bytes_per_pass; });
  const std::map<std::string, double>& in_process = paced.options.in_process;
  const std::string target = "<= " + fixed(kMaxBytesOverRequired, 2);
  if (in_process.contains("required_bytes_per_pass")) {
    const double ratio = per_pass / in_process.at("required_bytes_per_pass");
    table.add(label(Figure::kBytes), "bytes / bytes the operations need",
              fixed(ratio, 4) + " (" + fixed(per_pass, 0) + " B)", target,
              verdict(ratio, ratio <= kMaxBytesOverRequired));
  } else {
    table.add(label(Figure::kBytes), "bytes / bytes the operations need", "n/a (" + fixed(per_pass, 0) + " B per pass)",
              target, std::nullopt);
  }
}

std::string period_text(double period) {
  return fixed(period * 1e3, 4, "ms") + " (" + fixed((period - kPeriod) / kPeriod * 100, 3, "%") + ")";
}

void add_tick_period(ResultTable& table, const Paced& paced) {
  const std::vector<PacedRun>& runs = paced.figures.runs;
  const TickPeriodFigures& peer = paced.figures.sleep_loop_ticks;
  const std::string name = label(Figure::kTickPeriod);
  const double period = median_of(runs, [](const PacedRun& run) { return run.ticks.mean_period; });
  const double off_more = (std::abs(period - kPeriod) - std::abs(peer.mean_period - kPeriod)) / kPeriod;
  table.add(name, "mean tick period" + paced.note, period_text(period),
            "|off| <= the sleep loop's + " + fixed(kMaxPeriodOffOverSleepLoop * 100, 1, "%"),
            verdict(off_more, off_more <= kMaxPeriodOffOverSleepLoop));
  table.add(name, "the bare sleep loop beside them: mean period", period_text(peer.mean_period), "-", std::nullopt);
  const double mean_dev = median_of(runs, [](const PacedRun& run) { return run.ticks.mean_abs_deviation; });
  const double intervals =
      median_of(runs, [](const PacedRun& run) { return static_cast<double>(run.ticks.intervals); });
  table.add(name, "mean |deviation| over " + fixed(intervals, 0) + " intervals between ticks that change the screen",
            fixed(mean_dev * 1e3, 3, "ms"), "-", std::nullopt);
  table.add(name, "the sleep loop's mean |deviation|", fixed(peer.mean_abs_deviation * 1e3, 3, "ms"), "-",
            std::nullopt);
  const double p99 = median_of(runs, [](const PacedRun& run) { return run.ticks.p99_abs_deviation; });
  const double over = p99 - peer.p99_abs_deviation;
  table.add(name, "99th percentile |deviation|", fixed(p99 * 1e3, 3, "ms"),
            "<= the sleep loop's + " + fixed(kMaxJitterOverSleepLoop * 1e3, 0, "ms"),
            verdict(over, over <= kMaxJitterOverSleepLoop));
  table.add(name, "the sleep loop's 99th percentile |deviation|", fixed(peer.p99_abs_deviation * 1e3, 3, "ms"), "-",
            std::nullopt);
  const double drift = median_of(runs, [](const PacedRun& run) { return run.drift; });
  std::size_t passes = 0;
  for (const PacedRun& run : runs) passes = std::max(passes, run.passes);
  table.add(name,
            "drift over " + std::to_string(passes) + " pass(es) of " + std::to_string(rumo::kTicksPerPass) + " periods",
            fixed(drift * 1e3, 2, "ms"), "|drift| <= " + fixed(kMaxDrift * 1e3, 0, "ms"),
            verdict(drift, std::abs(drift) <= kMaxDrift));
}

void add_memory(ResultTable& table, const Paced& paced) {
  constexpr double kKibPerMib = 1024;
  const double peak = median_of(paced.figures.runs,
                                [](const PacedRun& run) { return static_cast<double>(run.max_rss_kib) / kKibPerMib; });
  const double peer = static_cast<double>(paced.figures.idle_peer_max_rss_kib) / kKibPerMib;
  const double above = peak - peer;
  table.add(label(Figure::kMemory), "peak resident memory, ru_maxrss" + paced.note, fixed(peak, 2, "MiB"), "-",
            std::nullopt);
  table.add(label(Figure::kMemory), "the idle sleep loop beside them, linked as rumo is", fixed(peer, 2, "MiB"), "-",
            std::nullopt);
  table.add(label(Figure::kMemory), "rumo's above the idle sleep loop's", fixed(above, 2, "MiB"),
            "<= " + fixed(kMaxMemoryOverIdlePeer, 2, "MiB"), verdict(above, above <= kMaxMemoryOverIdlePeer));
}

void add_wake_ups(ResultTable& table, const Paced& paced) {
  const double rate = median_of(paced.figures.runs, [](const PacedRun& run) { return run.wake_ups_per_second; });
  table.add(label(Figure::kWakeUps), "voluntary context switches per second over a pass" + paced.note,
            fixed(rate, 1, "/s"), "<= " + fixed(kMaxWakeUpsPerSecond, 0, "/s"),
            verdict(rate, rate <= kMaxWakeUpsPerSecond));
}

void add_paced(ResultTable& table, const Options& options) {
  const PacedFigures figures = measure_paced(options.rumo, options.runs, options.paced_seconds, options.cmatrix);
  const Paced paced{options, figures, " (median of " + std::to_string(figures.runs.size()) + " side by side)"};
  const std::pair<Figure, void (*)(ResultTable&, const Paced&)> adders[] = {
      {Figure::kCpu, add_cpu},       {Figure::kBytes, add_bytes},      {Figure::kTickPeriod, add_tick_period},
      {Figure::kMemory, add_memory}, {Figure::kWakeUps, add_wake_ups},
  };
  for (const auto& [figure, add] : adders) {
    if (options.figures.contains(figure)) add(table, paced);
  }
}

void add_key_latency(ResultTable& table, const Options& options, const std::string& key_name, const std::string& key,
                     const std::string& argument) {
  KeyLatency keys = measure_key_latency(options.rumo, key, argument, 20);
  const std::string target = "<= " + fixed(kMaxKeyLatency * 1e3, 2, "ms");
  const double typical = median(keys.latencies);
  const double worst = keys.latencies.empty() ? NAN : *std::max_element(keys.latencies.begin(), keys.latencies.end());
  std::string missed = keys.missed == 0 ? "" : ", " + std::to_string(keys.missed) + " missed";
  table.add(label(Figure::kKeyLatency),
            key_name + " latency, median of " + std::to_string(keys.latencies.size()) + missed,
            fixed(typical * 1e3, 2, "ms"), target, verdict(typical, typical <= kMaxKeyLatency && keys.missed == 0));
  table.add(label(Figure::kKeyLatency), key_name + " latency, max", fixed(worst * 1e3, 2, "ms"), target,
            verdict(worst, worst <= kMaxKeyLatency && keys.missed == 0));
}

void add_start_ups(ResultTable& table, const Options& options) {
  for (bool answer : {true, false}) {
    StartUp start = measure_start_up(options.rumo, answer, 5);
    const double typical = median(start.seconds);
    const double limit = answer ? kMaxStartUpAnswered : kMaxStartUpUnanswered;
    std::string measure = answer ? "start-up, probe answered at once" : "start-up, probe never answered";
    measure += " (median of " + std::to_string(start.seconds.size()) + ", " + std::to_string(start.probe_requests) +
               " requests)";
    table.add(label(Figure::kStartUp), measure, fixed(typical * 1e3, 2, "ms"),
              "<= " + fixed(limit * 1e3, 0, "ms") + (answer ? " + round trip" : ""),
              verdict(typical, typical <= limit));
  }
}

void add_unpaced(ResultTable& table, const Options& options) {
  Unpaced unpaced = measure_unpaced(options.rumo, 3, 3);
  const double rate = median(unpaced.ticks_per_second);
  table.add(label(Figure::kUnpacedRate),
            "unpaced ticks/s into a pipe (median of " + std::to_string(unpaced.ticks_per_second.size()) + ")",
            fixed(rate, 0), ">= " + fixed(kMinUnpacedTicksPerSecond, 0),
            verdict(rate, rate >= kMinUnpacedTicksPerSecond));
}

void add_in_process(ResultTable& table, const Options& options) {
  const std::pair<const char*, const char*> counters[] = {{"tick_allocations", "allocations per tick"},
                                                          {"ride_step_allocations", "allocations per ride step"}};
  for (const auto& [name, measure] : counters) {
    if (!options.in_process.contains(name)) continue;
    const double count = options.in_process.at(name);
    table.add(label(Figure::kAllocations), measure, fixed(count, 3), "0", count == 0);
  }
}

}  // namespace
}  // namespace rumo_bench

int main(int argc, char** argv) {
  using namespace rumo_bench;
  const Options options = parse(argc, argv);
  ResultTable table;
  const auto& figures = options.figures;
  if (std::ranges::any_of(kPacedFigures, [&figures](Figure figure) { return figures.contains(figure); })) {
    add_paced(table, options);
  }
  if (figures.contains(Figure::kKeyLatency)) {
    add_key_latency(table, options, "escape key", "\x1b", "");
    add_key_latency(table, options, "plain key", "k", "true");
  }
  if (figures.contains(Figure::kStartUp)) add_start_ups(table, options);
  if (figures.contains(Figure::kUnpacedRate)) add_unpaced(table, options);
  if (figures.contains(Figure::kAllocations)) add_in_process(table, options);
  table.print(std::cout);
  return 0;
}
