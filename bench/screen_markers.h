// Where a text comes to show on the screen of a narrow terminal that reads a
// session's output as it came, read by read: rumo sends only what changes,
// so a text on the screen need not come whole in the stream.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "child_session.h"
#include "platform/fakes/terminal_model.h"

namespace rumo_bench {

class ScreenMarkers {
 public:
  // The session's output must be kept, with its arrivals.
  explicit ScreenMarkers(std::string marker);

  // Reads what came since the last call.
  void update(const rumo::testing::ChildSession& session);
  // Each time the marker came to show, having not shown before: the time of
  // the read that brought it, and where that read began in the stream.
  const std::vector<rumo::testing::Hit>& hits() const { return hits_; }

 private:
  std::string marker_;
  rumo::TerminalModel terminal_;
  std::size_t arrivals_read_ = 0;
  bool showing_ = false;
  std::vector<rumo::testing::Hit> hits_;
};

}  // namespace rumo_bench
