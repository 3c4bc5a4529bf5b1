/*
 * Replays a session's output into a model terminal one read at a time, since only the screen's
 * state after each read tells whether the marker shows; arrivals_read_ and showing_ carry the
 * position and that state across calls.
 */
#include "screen_markers.h"

#include <string_view>
#include <utility>

#include "figures.h"

namespace rumo_bench {

ScreenMarkers::ScreenMarkers(std::string marker)
    : marker_(std::move(marker)), terminal_(kTerminalRows, kTerminalColumns) {}

void ScreenMarkers::update(const rumo::testing::ChildSession& session) {
  const std::string_view output = session.output();
  const auto& arrivals = session.arrivals();
  for (; arrivals_read_ < arrivals.size(); ++arrivals_read_) {
    const rumo::testing::Arrival& arrival = arrivals[arrivals_read_];
    terminal_.write(output.substr(arrival.offset, arrival.size));
    const bool shows = terminal_.shows(marker_);
    if (shows && !showing_) hits_.push_back({arrival.time, arrival.offset});
    showing_ = shows;
  }
}

}  // namespace rumo_bench
