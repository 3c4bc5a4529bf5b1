/*
 * Time is the number now_ns_, which advance_to alone moves, and never backwards; wall time is
 * derived from it plus the steps made so far. Events wait in a map sorted by time.
 */
#include "platform/fakes/scripted_clock.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace rumo {

ScriptedClock::~ScriptedClock() {
  if (steps_fd_ >= 0) close(steps_fd_);
}

void ScriptedClock::step_wall(std::int64_t at_ns, std::int64_t by_ns) {
  // Made when the step is scripted, so that a waiter can watch the descriptor before the step
  // happens.
  if (steps_fd_ < 0) steps_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  at(at_ns, [this, by_ns] {
    wall_steps_ns_ += by_ns;
    const std::uint64_t one = 1;
    if (write(steps_fd_, &one, sizeof one) != sizeof one) std::abort();
  });
}

bool ScriptedClock::take_wall_step() {
  std::uint64_t count = 0;
  // One read empties the counter, so several steps since the last call are reported as one.
  return read(steps_fd_, &count, sizeof count) == sizeof count;
}

void ScriptedClock::at(std::int64_t at_ns, std::function<void()> event) { events_.emplace(at_ns, std::move(event)); }

void ScriptedClock::advance_to(std::int64_t ns) {
  while (!events_.empty() && events_.begin()->first <= ns) {
    // Taken out before it runs, so an event may script others; those due by `ns` still run in this
    // loop.
    auto next = events_.extract(events_.begin());
    // An event scripted for a time already past runs without turning the clock back.
    now_ns_ = std::max(now_ns_, next.key());
    next.mapped()();
  }
  now_ns_ = std::max(now_ns_, ns);
}

WallTime ScriptedClock::wall_time() {
  return WallTime::normalized(wall_start_.seconds, wall_start_.ns + (now_ns_ - kStartNs) + wall_steps_ns_);
}

bool ScriptedClock::reached(std::int64_t deadline_ns) {
  if (now_ns_ >= deadline_ns) return true;
  // Only as far as the next event, so that the wait looks again after it.
  if (!events_.empty() && events_.begin()->first < deadline_ns) {
    advance_to(events_.begin()->first);
    return false;
  }
  advance_to(deadline_ns);
  return true;
}

}  // namespace rumo
