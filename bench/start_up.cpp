// Start-up: from exec to the first frame, with and without an answer to the
// width probe.
#include <signal.h>

#include "child_session.h"
#include "figures.h"

namespace rumo_bench {

StartUp measure_start_up(const std::string& rumo, bool answer_probe, int repetitions) {
  SessionOptions options;
  options.env = rumo_environment();
  options.answer_width = answer_probe ? kProbeAnswerWidth : 0;
  options.keep_output = false;
  options.patterns = {kStarMark};
  StartUp result;
  for (int i = 0; i < repetitions; ++i) {
    ChildSession session(rumo, options);
    ChildSession* const self[] = {&session};
    const bool drawn = pump(self, session.exec_at() + 3, [&session] { return !session.watch(0).hits().empty(); });
    if (drawn) result.seconds.push_back(session.watch(0).hits().front().time - session.exec_at());
    result.probe_requests = session.probe_requests();
    session.finish(SIGTERM, std::chrono::seconds(1));
  }
  return result;
}

}  // namespace rumo_bench
