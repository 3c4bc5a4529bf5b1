// Key latency: from a key written to the pty to the clearing of the screen.
#include <signal.h>

#include <cmath>
#include <random>

#include "child_session.h"
#include "figures.h"

namespace rumo_bench {

KeyLatency measure_key_latency(const std::string& rumo, const std::string& key, const std::string& argument,
                               int repetitions) {
  SessionOptions options;
  if (!argument.empty()) options.args = {argument};
  options.env = rumo_environment();
  options.env["COMSPEC"] = "/bin/true";
  options.answer_width = kProbeAnswerWidth;
  options.keep_output = false;
  options.keep_arrivals = true;
  // The order matters: watch(0) finds the clearing, watch(1) the star line of a scene being drawn.
  options.patterns = {kClearScreen, kStarMark};
  ChildSession session(rumo, options);
  ChildSession* const self[] = {&session};
  auto never = [] { return false; };
  auto scene_from = [&session](std::size_t offset) {
    return [&session, offset] { return session.watch(1).first_from(offset) != nullptr; };
  };

  KeyLatency result;
  pump(self, monotonic_seconds() + 2, scene_from(0));
  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> phase(0, kPeriod);
  std::uniform_real_distribution<double> pause(0.05, 0.15);
  // A child that ends early leaves fewer results than repetitions.
  for (int i = 0; i < repetitions && !session.ended(); ++i) {
    pump(self, monotonic_seconds() + pause(random), never);
    // Writes arrive at tick boundaries: the last one fixes the phase of the ticks.
    const double reference = session.arrivals().empty() ? monotonic_seconds() : session.arrivals().back().time;
    const double now = monotonic_seconds();
    // The next tick boundary after now, plus a random part of a period. With the last write 40 ms
    // ago, ceil(2.4) gives 3 periods, so the key goes out 50 to 66.7 ms after that write.
    const double send_at = reference + std::ceil((now - reference) / kPeriod) * kPeriod + phase(random);
    pump(self, send_at, never);
    // Taken before the key is written, so that a clearing already read cannot pass for the answer
    // to this key.
    const std::size_t offset = session.bytes_read();
    const double sent = monotonic_seconds();
    session.write(key);
    auto cleared = [&session, offset] { return session.watch(0).first_from(offset) != nullptr; };
    // A key without a clearing within a second counts as missed and adds no latency.
    if (!pump(self, sent + 1, cleared)) {
      ++result.missed;
      continue;
    }
    const Hit& clear = *session.watch(0).first_from(offset);
    result.latencies.push_back(clear.time - sent);
    // Waits up to 2 seconds for the star line after this clearing, so that the next key meets the
    // scene again.
    pump(self, monotonic_seconds() + 2, scene_from(clear.offset));
  }
  session.finish(SIGTERM, std::chrono::seconds(1));
  return result;
}

}  // namespace rumo_bench
