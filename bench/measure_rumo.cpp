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

#include "figures.h"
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

// About 22.5 is the floor: the 1,292 ticks of a pass that change the screen,
// and about one a second in the waits.
constexpr double kMaxWakeUpsPerSecond = 25;

// The machine's load moves CPU time, so rumo's is judged against cmatrix's,
// run at the same time.
constexpr double kMaxCpuOfCmatrix = 0.2;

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

void add_paced(ResultTable& table, const Options& options) {
  PacedFigures paced = measure_paced(options.rumo, options.runs, options.paced_seconds, options.cmatrix);
  const std::vector<PacedRun>& runs = paced.runs;
  const std::string note = " (median of " + std::to_string(runs.size()) + " side by side)";
  auto cpu_per_minute = [](const PacedRun& run) { return run.cpu_seconds / run.seconds * 60; };
  const double rumo_cpu = median_of(runs, cpu_per_minute);
  if (options.figures.contains(Figure::kCpu)) {
    const std::string target = "<= " + fixed(kMaxCpuOfCmatrix, 1) + " x cmatrix";
    table.add(label(Figure::kCpu), "CPU s per minute" + note, fixed(rumo_cpu, 4, "s"), "-", std::nullopt);
    table.add(label(Figure::kCpu), "% of one core", fixed(rumo_cpu / 60 * 100, 3, "%"), "-", std::nullopt);
    if (paced.cmatrix_cpu_seconds) {
      const double peer = *paced.cmatrix_cpu_seconds / paced.cmatrix_seconds * 60;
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
  if (options.figures.contains(Figure::kBytes)) {
    const double rate = median_of(runs, [](const PacedRun& run) { return run.bytes_per_second; });
    table.add(label(Figure::kBytes), "bytes per second over a pass" + note, fixed(rate, 0, "B/s"), "<= 5000 B/s",
              verdict(rate, rate <= 5000));
    const double per_pass = median_of(runs, [](const PacedRun& run) { return run.bytes_per_pass; });
    if (options.in_process.contains("required_bytes_per_pass")) {
      const double ratio = per_pass / options.in_process.at("required_bytes_per_pass");
      table.add(label(Figure::kBytes), "bytes / bytes the operations need",
                fixed(ratio, 4) + " (" + fixed(per_pass, 0) + " B)", "<= 1.02", verdict(ratio, ratio <= 1.02));
    } else {
      table.add(label(Figure::kBytes), "bytes / bytes the operations need",
                "n/a (" + fixed(per_pass, 0) + " B per pass)", "<= 1.02", std::nullopt);
    }
  }
  if (options.figures.contains(Figure::kTickPeriod)) {
    const double period = median_of(runs, [](const PacedRun& run) { return run.ticks.mean_period; });
    const double off = (period - kPeriod) / kPeriod * 100;
    table.add(label(Figure::kTickPeriod), "mean tick period" + note,
              fixed(period * 1e3, 4, "ms") + " (" + fixed(off, 3, "%") + ")", "within 0.5 % of 16.6667 ms",
              verdict(off, std::abs(off) <= 0.5));
    const double mean_dev = median_of(runs, [](const PacedRun& run) { return run.ticks.mean_abs_deviation; });
    table.add(label(Figure::kTickPeriod), "mean |deviation| per interval", fixed(mean_dev * 1e3, 3, "ms"), "-",
              std::nullopt);
    const double p99 = median_of(runs, [](const PacedRun& run) { return run.ticks.p99_abs_deviation; });
    table.add(label(Figure::kTickPeriod), "99th percentile |deviation|", fixed(p99 * 1e3, 3, "ms"), "<= 2 ms",
              verdict(p99, p99 <= 0.002));
    const double drift = median_of(runs, [](const PacedRun& run) { return run.drift; });
    std::size_t passes = 0;
    for (const PacedRun& run : runs) passes = std::max(passes, run.passes);
    table.add(
        label(Figure::kTickPeriod),
        "drift over " + std::to_string(passes) + " pass(es) of " + std::to_string(rumo::kTicksPerPass) + " periods",
        fixed(drift * 1e3, 2, "ms"), "|drift| <= 2 ms", verdict(drift, std::abs(drift) <= 0.002));
  }
  if (options.figures.contains(Figure::kMemory)) {
    std::vector<double> rss;
    for (const PacedRun& run : runs) rss.push_back(static_cast<double>(run.max_rss_kib) / 1024);
    const double peak = median(rss);
    table.add(label(Figure::kMemory), "peak resident memory (ru_maxrss)", fixed(peak, 2, "MiB"), "<= 2 MiB",
              verdict(peak, peak <= 2));
  }
  if (options.figures.contains(Figure::kWakeUps)) {
    const double rate = median_of(runs, [](const PacedRun& run) { return run.wake_ups_per_second; });
    table.add(label(Figure::kWakeUps), "voluntary context switches per second over a pass" + note, fixed(rate, 1, "/s"),
              "<= " + fixed(kMaxWakeUpsPerSecond, 0, "/s"), verdict(rate, rate <= kMaxWakeUpsPerSecond));
  }
}

void add_key_latency(ResultTable& table, const Options& options, const std::string& key_name, const std::string& key,
                     const std::string& argument) {
  KeyLatency keys = measure_key_latency(options.rumo, key, argument, 20);
  const double limit = kPeriod + 0.002;
  const double typical = median(keys.latencies);
  const double worst = keys.latencies.empty() ? NAN : *std::max_element(keys.latencies.begin(), keys.latencies.end());
  std::string missed = keys.missed == 0 ? "" : ", " + std::to_string(keys.missed) + " missed";
  table.add(label(Figure::kKeyLatency),
            key_name + " latency, median of " + std::to_string(keys.latencies.size()) + missed,
            fixed(typical * 1e3, 2, "ms"), "<= 18.67 ms", verdict(typical, typical <= limit && keys.missed == 0));
  table.add(label(Figure::kKeyLatency), key_name + " latency, max", fixed(worst * 1e3, 2, "ms"), "<= 18.67 ms",
            verdict(worst, worst <= limit && keys.missed == 0));
}

void add_start_ups(ResultTable& table, const Options& options) {
  for (bool answer : {true, false}) {
    StartUp start = measure_start_up(options.rumo, answer, 5);
    const double typical = median(start.seconds);
    const double limit = answer ? 0.010 : 0.210;
    std::string measure = answer ? "start-up, probe answered at once" : "start-up, probe never answered";
    measure += " (median of " + std::to_string(start.seconds.size()) + ", " + std::to_string(start.probe_requests) +
               " requests)";
    table.add(label(Figure::kStartUp), measure, fixed(typical * 1e3, 2, "ms"),
              answer ? "<= 10 ms + round trip" : "<= 210 ms", verdict(typical, typical <= limit));
  }
}

void add_unpaced(ResultTable& table, const Options& options) {
  Unpaced unpaced = measure_unpaced(options.rumo, 3, 3);
  const double rate = median(unpaced.ticks_per_second);
  table.add(label(Figure::kUnpacedRate),
            "unpaced ticks/s into a pipe (median of " + std::to_string(unpaced.ticks_per_second.size()) + ")",
            fixed(rate, 0), ">= 100000", verdict(rate, rate >= 100000));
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
