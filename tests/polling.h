// Waiting for what another process does: a test sees it only by looking
// again and again, each pause short and bounded by a deadline.
#pragma once

#include <chrono>
#include <functional>

namespace rumo::testing {

// Looks until `done` holds or `deadline` has passed; whether it held.
[[nodiscard]] bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds deadline);

// What is left of the time until `until` in whole milliseconds, 0 once it
// has passed: a timeout for poll(2).
int milliseconds_left(std::chrono::steady_clock::time_point until);

}  // namespace rumo::testing
