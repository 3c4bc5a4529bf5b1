/*
 * Bounds waits on other processes with the steady clock, which changes to the system time do not
 * move.
 */
#include "polling.h"

#include <thread>

namespace rumo::testing {
namespace {

constexpr std::chrono::milliseconds kPause{20};

}  // namespace

bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    // Checked after `done`, so even a zero deadline gets one look.
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(kPause);
  }
  return true;
}

int milliseconds_left(std::chrono::steady_clock::time_point until) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
  // A negative timeout would make poll wait without end.
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace rumo::testing
