// Bytes, tick period, memory and wake-ups: rumo at its default pace for
// at least one whole pass.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>

#include "child_session.h"
#include "counted_pass.h"
#include "figures.h"

namespace rumo_bench {

Environment rumo_environment() {
  return {
      {"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}, {"TERM", "xterm-256color"}, {"RUMO_TICKS_PER_SECOND", std::nullopt}};
}

namespace {

constexpr const char* kSleepLoop = RUMO_SLEEP_LOOP;

// The twinkling star's two forms where it stands, in UTF-8: "＊" and "☆ ".
// Rewritten at every tick of some seconds, mostly unchanged, they are all an
// idle tick writes, and such output may go out early, ahead to the end of the
// second; the output of a tick that changes the screen keeps to the grid. The
// rewrite that does change the star is left out with the others.
constexpr const char* kTwinkleRewrites[] = {"\x1b[2;44H\xEF\xBC\x8A", "\x1b[2;44H\xE2\x98\x86 "};

// Watched in this order: the pass marker, then the twinkle's rewrites.
std::vector<std::string> watched_patterns() {
  std::vector<std::string> patterns = {kPassMarker};
  patterns.insert(patterns.end(), std::begin(kTwinkleRewrites), std::end(kTwinkleRewrites));
  return patterns;
}

// The arrivals from `from` to `until` that carry more than twinkle rewrites:
// those of the ticks that keep to the grid.
std::vector<double> grid_arrival_times(const ChildSession& session, double from, double until) {
  std::vector<std::pair<std::size_t, std::size_t>> rewrites;  // [begin, end) in the stream
  for (std::size_t watch = 1; watch <= std::size(kTwinkleRewrites); ++watch) {
    const std::size_t size = session.watch(watch).pattern().size();
    for (const Hit& hit : session.watch(watch).hits()) rewrites.emplace_back(hit.offset, hit.offset + size);
  }
  std::sort(rewrites.begin(), rewrites.end());
  std::vector<double> times;
  std::size_t next = 0;
  for (const Arrival& arrival : session.arrivals()) {
    const std::size_t end = arrival.offset + arrival.size;
    while (next < rewrites.size() && rewrites[next].second <= arrival.offset) ++next;
    std::size_t rewritten = 0;
    for (std::size_t i = next; i < rewrites.size() && rewrites[i].first < end; ++i) {
      rewritten += std::min(end, rewrites[i].second) - std::max(arrival.offset, rewrites[i].first);
    }
    if (rewritten < arrival.size && arrival.time >= from && arrival.time < until) times.push_back(arrival.time);
  }
  return times;
}

// Markers 0, 2, 4, ... begin passes.
std::size_t whole_passes(const std::vector<Hit>& markers) {
  return markers.empty() ? 0 : (markers.size() - 1) / 2;
}

// switches: the voluntary context switches read as each pass marker arrived,
// up to the key that ends the run.
PacedRun paced_run_figures(const ChildSession& session, const std::vector<long>& switches, double key_sent_at,
                           const ExitReport& exit) {
  PacedRun run;
  run.max_rss_kib = exit.max_rss_kib;
  run.exited_cleanly = WIFEXITED(exit.status) && WEXITSTATUS(exit.status) == 0;
  const std::vector<Hit>& markers = session.watch(0).hits();
  run.passes = whole_passes(markers);
  // The intervals count from the first frame of the choreography on.
  const double from = markers.empty() ? session.exec_at() + 1 : markers[0].time;
  run.ticks = tick_period_figures(grid_arrival_times(session, from, key_sent_at), kPeriod);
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

PacedFigures measure_paced(const std::string& rumo, int runs, double min_seconds, bool counted) {
  SessionOptions options;
  options.env = rumo_environment();
  options.answer_width = kProbeAnswerWidth;
  options.keep_output = false;
  options.keep_arrivals = true;
  options.patterns = watched_patterns();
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
  // Read as soon as the read that brought a marker returns.
  std::vector<std::vector<long>> switches(sessions.size());
  auto sample_switches = [&sessions, &switches] {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      while (switches[i].size() < sessions[i]->watch(0).hits().size()) {
        switches[i].push_back(sessions[i]->voluntary_context_switches());
      }
    }
  };
  const double started = monotonic_seconds();
  pump(all, started + min_seconds, [&sample_switches] {
    sample_switches();
    return false;
  });
  // A start-up slower than the margin still gets its whole pass, within limits.
  auto each_has_a_pass = [&sessions, &counted_runs, &sample_switches] {
    sample_switches();
    return std::all_of(sessions.begin(), sessions.end(),
                       [](const auto& s) { return whole_passes(s->watch(0).hits()) >= 1; }) &&
           std::all_of(counted_runs.begin(), counted_runs.end(),
                       [](const auto& run) { return whole_passes(run->session().watch(0).hits()) >= 1; });
  };
  pump(all, started + min_seconds + 20, each_has_a_pass);

  const double key_sent_at = monotonic_seconds();
  for (auto& session : sessions) session->write("x");
  for (auto& run : counted_runs) run->session().write("x");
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
    figures.runs.push_back(paced_run_figures(*sessions[i], switches[i], key_sent_at, exit));
  }
  for (auto& run : counted_runs) {
    run->session().finish(0, std::chrono::seconds(2));
    try {
      figures.counted.push_back(run->count());
    } catch (const std::exception& error) {
      figures.counting_failures.push_back(error.what());
    }
  }
  return figures;
}

}  // namespace rumo_bench
