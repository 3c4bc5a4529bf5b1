// Unpaced rate: ticks per second unpaced, into a pipe, without a terminal.
#include <signal.h>

#include "child_session.h"
#include "figures.h"

namespace rumo_bench {

Unpaced measure_unpaced(const std::string& rumo, double seconds, int repetitions) {
  SessionOptions options;
  options.env = rumo_environment();
  // A string, not a literal: GCC 12 at -O3 warns falsely of overlapping copies.
  options.env["RUMO_TICKS_PER_SECOND"] = std::string("0");
  options.output = SessionOptions::Output::kPipe;
  options.keep_output = false;
  options.patterns = {kPassMarker};
  Unpaced result;
  for (int i = 0; i < repetitions; ++i) {
    ChildSession session(rumo, options);
    ChildSession* const self[] = {&session};
    pump(self, session.exec_at() + seconds, [] { return false; });
    session.finish(SIGTERM, std::chrono::seconds(1));
    const std::vector<Hit>& markers = session.watch(0).hits();
    if (markers.size() < 3) continue;
    const std::size_t passes = (markers.size() - 1) / 2;
    const double elapsed = markers[2 * passes].time - markers[0].time;
    result.ticks_per_second.push_back(static_cast<double>(passes * rumo::kTicksPerPass) / elapsed);
  }
  return result;
}

}  // namespace rumo_bench
