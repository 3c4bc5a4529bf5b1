// Bytes, tick period, memory and wake-ups: rumo at its default pace for
// at least one whole pass.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "child_session.h"
#include "counted_pass.h"
#include "figures.h"
#include "screen_markers.h"
#include "traced_pass.h"

namespace rumo_bench {

Environment rumo_environment() {
  return {
      {"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}, {"TERM", "xterm-256color"}, {"RUMO_TICKS_PER_SECOND", std::nullopt}};
}

namespace {

constexpr const char* kSleepLoop = RUMO_SLEEP_LOOP;

// The arrivals from `from` to `until`: each a tick that changed the screen,
// as a tick that changes nothing sends nothing.
std::vector<double> arrival_times(const ChildSession& session, double from, double until) {
  std::vector<double> times;
  for (const Arrival& arrival : session.arrivals()) {
    if (arrival.time >= from && arrival.time < until) times.push_back(arrival.time);
  }
  return times;
}

// Markers 0, 2, 4, ... begin passes.
std::size_t whole_passes(const std::vector<Hit>& markers) { return markers.empty() ? 0 : (markers.size() - 1) / 2; }

// switches: the voluntary context switches read as each pass marker arrived,
// up to the key that ends the run.
PacedRun paced_run_figures(const ChildSession& session, const std::vector<Hit>& markers,
                           const std::vector<long>& switches, double key_sent_at, const ExitReport& exit) {
  PacedRun run;
  run.max_rss_kib = exit.max_rss_kib;
  run.exited_cleanly = WIFEXITED(exit.status) && WEXITSTATUS(exit.status) == 0;
  run.passes = whole_passes(markers);
  // The intervals count from the first frame of the choreography on.
  const double from = markers.empty() ? session.exec_at() + 1 : markers[0].time;
  run.ticks = tick_period_figures(arrival_times(session, from, key_sent_at), kPeriod);
  if (run.passes == 0) return run;
  const Hit& first = markers[0];
  const Hit& second = markers[2];
  run.bytes_per_pass = static_cast<double>(second.offset - first.offset);
  run.bytes_per_second = run.bytes_per_pass / (second.time - first.time);
  const Hit& last = markers[2 * run.passes];
  run.drift = (last.time - first.time) - static_cast<double>(run.passes * rumo::kTicksPerPass) * kPeriod;
  if (switches.size() > 2 && switches[0] >= 0 && switches[2] >= 0) {
    run.wake_ups_per_second = static_cast<double>(switches[2] - switches[0]) / (second.time - first.time);
  }
  return run;
}

}  // namespace

PacedFigures measure_paced(const std::string& rumo, int runs, double min_seconds, bool counted,
                           const std::string& strace) {
  SessionOptions options;
  options.env = rumo_environment();
  options.answer_width = kProbeAnswerWidth;
  options.keep_output = true;
  options.keep_arrivals = true;
  std::vector<std::unique_ptr<ChildSession>> sessions;
  std::vector<ChildSession*> all;
  for (int i = 0; i < runs; ++i) {
    sessions.push_back(std::make_unique<ChildSession>(rumo, options));
    all.push_back(sessions.back().get());
  }
  // Apart from those above, whose memory the call counter would add to.
  std::vector<std::unique_ptr<CountedRun>> counted_runs;
  for (int i = 0; counted && i < runs; ++i) {
    counted_runs.push_back(std::make_unique<CountedRun>(rumo, options));
    all.push_back(&counted_runs.back()->session());
  }
  std::vector<std::unique_ptr<TracedRun>> traced_runs;
  for (bool controlling : {true, false}) {
    if (!counted || strace.empty()) break;
    traced_runs.push_back(std::make_unique<TracedRun>(strace, rumo, options, controlling));
    all.push_back(&traced_runs.back()->session());
  }
  SessionOptions sleep_loop_options;
  sleep_loop_options.args = {std::to_string(static_cast<int>(kTicksPerSecond))};
  sleep_loop_options.keep_output = false;
  sleep_loop_options.keep_arrivals = true;
  ChildSession sleep_loop(kSleepLoop, sleep_loop_options);
  SessionOptions idle_options;
  idle_options.args = {"0"};
  idle_options.keep_output = false;
  ChildSession idle_peer(kSleepLoop, idle_options);
  all.push_back(&sleep_loop);
  all.push_back(&idle_peer);
  // The passes as the screens show them, and the wake-ups read as soon as
  // the read that brought a marker returns.
  std::vector<ScreenMarkers> markers(sessions.size(), ScreenMarkers(kPassMarker));
  std::vector<ScreenMarkers> counted_markers(counted_runs.size() + traced_runs.size(), ScreenMarkers(kPassMarker));
  // The counted runs' sessions, then the traced ones'.
  std::vector<ChildSession*> counted_sessions;
  for (auto& run : counted_runs) counted_sessions.push_back(&run->session());
  for (auto& run : traced_runs) counted_sessions.push_back(&run->session());
  std::vector<std::vector<long>> switches(sessions.size());
  auto sample_switches = [&] {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      markers[i].update(*sessions[i]);
      while (switches[i].size() < markers[i].hits().size()) {
        switches[i].push_back(sessions[i]->voluntary_context_switches());
      }
    }
    for (std::size_t i = 0; i < counted_sessions.size(); ++i) counted_markers[i].update(*counted_sessions[i]);
  };
  const double started = monotonic_seconds();
  pump(all, started + min_seconds, [&sample_switches] {
    sample_switches();
    return false;
  });
  // A start-up slower than the margin still gets its whole pass, within limits.
  auto each_has_a_pass = [&] {
    sample_switches();
    const auto has_one = [](const ScreenMarkers& m) { return whole_passes(m.hits()) >= 1; };
    return std::all_of(markers.begin(), markers.end(), has_one) &&
           std::all_of(counted_markers.begin(), counted_markers.end(), has_one);
  };
  pump(all, started + min_seconds + 20, each_has_a_pass);

  const double key_sent_at = monotonic_seconds();
  for (auto& session : sessions) session->write("x");
  for (ChildSession* session : counted_sessions) session->write("x");
  PacedFigures figures;
  sleep_loop.finish(SIGTERM, std::chrono::seconds(1));
  std::vector<double> times;
  for (const Arrival& arrival : sleep_loop.arrivals()) {
    if (arrival.time < key_sent_at) times.push_back(arrival.time);
  }
  figures.sleep_loop_ticks = tick_period_figures(times, kPeriod);
  figures.idle_peer_max_rss_kib = idle_peer.finish(SIGTERM, std::chrono::seconds(1)).max_rss_kib;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    ExitReport exit = sessions[i]->finish(0, std::chrono::seconds(2));
    markers[i].update(*sessions[i]);
    figures.runs.push_back(paced_run_figures(*sessions[i], markers[i].hits(), switches[i], key_sent_at, exit));
  }
  // Each run's pass, or why it has none.
  const auto count =
      [](auto& each_run, auto& passes, std::vector<std::string>& failures, std::chrono::milliseconds to_end) {
        for (auto& run : each_run) {
          run->session().finish(0, to_end);
          try {
            passes.push_back(run->count());
          } catch (const std::exception& error) {
            failures.push_back(error.what());
          }
        }
      };
  count(counted_runs, figures.counted, figures.counting_failures, std::chrono::seconds(2));
  // strace writes the end of its log as it ends.
  count(traced_runs, figures.traced, figures.tracing_failures, std::chrono::seconds(10));
  return figures;
}

}  // namespace rumo_bench
