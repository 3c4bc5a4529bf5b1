// CPU as a user's terminal sees it: rumo and cmatrix side by side in tmux,
// each one's run time over the same whole pass, and beside them, over the
// same pass, the run time of a tmux server that shows rumo alone and of one
// that shows cbonsai alone.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "figures.h"
#include "tmux_server.h"

namespace rumo_bench {
namespace {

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

// A count of /proc/PID/io: "syscr", the process's read calls so far, or
// "syscw", its write calls.
double io_calls(pid_t pid, const std::string& field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  double value = 0;
  while (io >> name >> value) {
    if (name == field + ":") return value;
  }
  throw std::runtime_error("cannot read the calls of process " + std::to_string(pid));
}

// tmux runs a command of one word through "sh -c", one of more words
// itself: "env PROGRAM" has the program run in the pane's own process, once
// env has made way for it. The time read would be another's before that.
bool runs(const Pane& pane, const std::filesystem::path& program) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pane.pid) + "/exe", error) == program;
}

// cbonsai growing one tree after another, each as it grows.
const std::vector<std::string> kCbonsaiOptions = {"-l", "-i"};

std::vector<std::string> command(const std::filesystem::path& program, const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {"env", program};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

}  // namespace

CpuInTmux measure_cpu_in_tmux(const std::string& rumo, const std::string& cmatrix, const std::string& cbonsai,
                              int pairs) {
  const bool with_peer = !cmatrix.empty();
  const bool with_bonsai = !cbonsai.empty();
  const std::filesystem::path rumo_path = std::filesystem::canonical(rumo);
  const std::filesystem::path peer_path = with_peer ? std::filesystem::canonical(cmatrix) : "";
  const std::filesystem::path bonsai_path = with_bonsai ? std::filesystem::canonical(cbonsai) : "";
  // Two panes and the border between them.
  TmuxServer tmux(rumo_environment(), with_peer ? 2 * kTerminalColumns + 1 : kTerminalColumns, kTerminalRows);
  TmuxServer rumo_server(rumo_environment(), kTerminalColumns, kTerminalRows);
  std::unique_ptr<TmuxServer> bonsai_server;
  if (with_bonsai) bonsai_server = std::make_unique<TmuxServer>(rumo_environment(), kTerminalColumns, kTerminalRows);
  std::vector<Pane> rumos;
  std::vector<Pane> peers;
  std::vector<Pane> lone_rumos;
  std::vector<Pane> bonsais;
  for (int i = 0; i < pairs; ++i) {
    rumos.push_back(tmux.new_window(command(rumo_path)));
    if (with_peer) peers.push_back(tmux.split_right(rumos.back(), command(peer_path), kTerminalColumns));
    lone_rumos.push_back(rumo_server.new_window(command(rumo_path)));
    if (with_bonsai) bonsais.push_back(bonsai_server->new_window(command(bonsai_path, kCbonsaiOptions)));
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
  for (const Pane& pane : bonsais) {
    wait_for([&] { return runs(pane, bonsai_path); }, "cbonsai did not start in tmux");
  }
  auto wait_for_frames = [&](TmuxServer& server, const std::vector<Pane>& panes) {
    for (const Pane& pane : panes) {
      wait_for([&] { return runs(pane, rumo_path) && server.capture(pane).find(kStarMark) != std::string::npos; },
               "rumo drew no frame in tmux");
    }
  };
  wait_for_frames(tmux, rumos);
  wait_for_frames(rumo_server, lone_rumos);
  auto run_times = [](const std::vector<Pane>& panes) {
    std::vector<double> times;
    for (const Pane& pane : panes) times.push_back(run_seconds(pane.pid));
    return times;
  };
  auto server_time = [](const std::unique_ptr<TmuxServer>& server) {
    return server ? run_seconds(server->pid()) : NAN;
  };
  const double from = monotonic_seconds();
  const std::vector<double> rumo_from = run_times(rumos);
  const std::vector<double> peer_from = run_times(peers);
  auto writes = [](const std::vector<Pane>& panes) {
    double calls = 0;
    for (const Pane& pane : panes) calls += io_calls(pane.pid, "syscw");
    return calls;
  };
  const double rumo_server_from = run_seconds(rumo_server.pid());
  const double rumo_server_reads_from = io_calls(rumo_server.pid(), "syscr");
  const double lone_writes_from = writes(lone_rumos);
  const double bonsai_server_from = server_time(bonsai_server);
  sleep_until(from + static_cast<double>(rumo::kTicksPerPass) / kTicksPerSecond);
  const double until = monotonic_seconds();
  auto all_run = [&](const std::vector<Pane>& panes, const std::filesystem::path& program) {
    return std::ranges::all_of(panes, [&](const Pane& pane) { return runs(pane, program); });
  };
  if (!all_run(rumos, rumo_path) || !all_run(peers, peer_path) || !all_run(lone_rumos, rumo_path) ||
      !all_run(bonsais, bonsai_path)) {
    throw std::runtime_error("a program in tmux ended before the pass was over");
  }
  const std::vector<double> rumo_until = run_times(rumos);
  const std::vector<double> peer_until = run_times(peers);
  CpuInTmux result;
  result.seconds = until - from;
  for (std::size_t i = 0; i < rumos.size(); ++i) result.rumo_cpu_seconds.push_back(rumo_until[i] - rumo_from[i]);
  for (std::size_t i = 0; i < peers.size(); ++i) result.cmatrix_cpu_seconds.push_back(peer_until[i] - peer_from[i]);
  result.rumo_server_cpu_seconds = run_seconds(rumo_server.pid()) - rumo_server_from;
  result.rumo_server_reads = io_calls(rumo_server.pid(), "syscr") - rumo_server_reads_from;
  result.lone_rumo_writes = writes(lone_rumos) - lone_writes_from;
  result.cbonsai_server_cpu_seconds = server_time(bonsai_server) - bonsai_server_from;
  return result;
}

}  // namespace rumo_bench
