// CPU as a user's terminal sees it: rumo and cmatrix side by side in tmux,
// each one's run time over the same whole pass.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "figures.h"
#include "tmux_server.h"

namespace rumo_bench {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr double kFirstFrameTimeout = 5;  // seconds
constexpr double kPollInterval = 0.02;    // seconds

void sleep_until(double monotonic) {
  const double whole = std::floor(monotonic);
  const timespec due{static_cast<time_t>(whole), static_cast<long>((monotonic - whole) * 1e9)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
  }
}

// The time the process has spent on a CPU so far, as the scheduler counts it.
double run_seconds(pid_t pid) {
  std::ifstream stats("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  if (!(stats >> nanoseconds)) throw std::runtime_error("cannot read the run time of process " + std::to_string(pid));
  return nanoseconds * 1e-9;
}

// tmux runs a command of one word through "sh -c", one of more words
// itself: "env PROGRAM" has the program run in the pane's own process, once
// env has made way for it. The time read would be another's before that.
bool runs(const Pane& pane, const std::filesystem::path& program) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pane.pid) + "/exe", error) == program;
}

}  // namespace

CpuInTmux measure_cpu_in_tmux(const std::string& rumo, const std::string& cmatrix, int pairs) {
  const bool with_peer = !cmatrix.empty();
  const std::filesystem::path rumo_path = std::filesystem::canonical(rumo);
  const std::filesystem::path peer_path = with_peer ? std::filesystem::canonical(cmatrix) : "";
  // Two panes and the border between them.
  TmuxServer tmux(rumo_environment(), with_peer ? 2 * kColumns + 1 : kColumns, kRows);
  std::vector<Pane> rumos;
  std::vector<Pane> peers;
  for (int i = 0; i < pairs; ++i) {
    rumos.push_back(tmux.new_window({"env", rumo_path}));
    if (with_peer) peers.push_back(tmux.split_right(rumos.back(), {"env", peer_path}, kColumns));
  }
  // From rumo's first frame on: the start-up is not part of a pass.
  const double give_up = monotonic_seconds() + kFirstFrameTimeout;
  auto wait_for = [&give_up](auto ready, const std::string& failure) {
    while (!ready()) {
      if (monotonic_seconds() > give_up) throw std::runtime_error(failure);
      sleep_until(monotonic_seconds() + kPollInterval);
    }
  };
  for (const Pane& pane : peers) {
    wait_for([&] { return runs(pane, peer_path); }, "cmatrix did not start in tmux");
  }
  for (const Pane& pane : rumos) {
    wait_for([&] { return runs(pane, rumo_path) && tmux.capture(pane).find(kStarMark) != std::string::npos; },
             "rumo drew no frame in tmux");
  }
  auto run_times = [](const std::vector<Pane>& panes) {
    std::vector<double> times;
    for (const Pane& pane : panes) times.push_back(run_seconds(pane.pid));
    return times;
  };
  const double from = monotonic_seconds();
  const std::vector<double> rumo_from = run_times(rumos);
  const std::vector<double> peer_from = run_times(peers);
  sleep_until(from + static_cast<double>(rumo::kTicksPerPass) / kTicksPerSecond);
  const double until = monotonic_seconds();
  const bool all_ran = std::ranges::all_of(rumos, [&](const Pane& pane) { return runs(pane, rumo_path); }) &&
                       std::ranges::all_of(peers, [&](const Pane& pane) { return runs(pane, peer_path); });
  if (!all_ran) throw std::runtime_error("a program in tmux ended before the pass was over");
  const std::vector<double> rumo_until = run_times(rumos);
  const std::vector<double> peer_until = run_times(peers);
  CpuInTmux result;
  result.seconds = until - from;
  for (std::size_t i = 0; i < rumos.size(); ++i) result.rumo_cpu_seconds.push_back(rumo_until[i] - rumo_from[i]);
  for (std::size_t i = 0; i < peers.size(); ++i) result.cmatrix_cpu_seconds.push_back(peer_until[i] - peer_from[i]);
  return result;
}

}  // namespace rumo_bench
