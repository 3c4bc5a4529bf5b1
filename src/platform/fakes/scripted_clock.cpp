/*
 * Keeps events ordered by time and runs them as the clock passes. A wait that would sleep moves
 * the clock instead, one event time at a time, so the waiter can react in between.
 */
#include "platform/fakes/scripted_clock.h"

#include <algorithm>

namespace rumo {

void ScriptedClock::at(std::int64_t at_ns, std::function<void()> event) { events_.emplace(at_ns, std::move(event)); }

void ScriptedClock::advance_to(std::int64_t ns) {
  while (!events_.empty() && events_.begin()->first <= ns) {
    // Taken out before it runs, so an event may script further ones.
    auto next = events_.extract(events_.begin());
    // An event scripted for a time already past runs without setting the clock back.
    now_ns_ = std::max(now_ns_, next.key());
    next.mapped()();
  }
  now_ns_ = std::max(now_ns_, ns);
}

WallTime ScriptedClock::wall_time() {
  return WallTime::normalized(wall_start_.seconds, wall_start_.ns + (now_ns_ - kStartNs));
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
