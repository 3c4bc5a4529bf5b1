/*
 * Gives each tick a due time one period after the last, and lets a limited run of ticks without
 * output start before theirs.
 */
#include "platform/pacing.h"

#include <algorithm>

namespace rumo {

// Both divisions round down: 60 ticks per second give 16,666,666 ns, and 50 ms then allow 3 early
// ticks.
PacingSchedule::PacingSchedule(std::uint32_t ticks_per_second, std::int64_t max_early_ns)
    : period_ns_(ticks_per_second == 0 ? 0 : 1'000'000'000 / static_cast<std::int64_t>(ticks_per_second)),
      max_early_ticks_(period_ns_ == 0 ? 0 : max_early_ns / period_ns_) {}

std::int64_t PacingSchedule::next_due(std::int64_t now_ns) {
  if (!paced()) return now_ns;
  // More than two periods behind: no burst of ticks to catch up.
  if (restart_ || now_ns - due_ns_ > 2 * period_ns_) {
    due_ns_ = now_ns;
    early_ticks_ = 0;
  }
  restart_ = false;
  const std::int64_t due = due_ns_;
  due_ns_ += period_ns_;
  return due;
}

PaceStep PacingSchedule::next(std::int64_t now_ns, bool has_output) {
  if (!paced()) return {now_ns, now_ns};
  const std::int64_t due = next_due(now_ns);
  if (has_output) {
    early_ticks_ = 0;
    // One period before `due` is when the previous tick was due.
    return {std::max(now_ns, due - period_ns_), due};
  }
  if (early_ticks_ < max_early_ticks_) {
    ++early_ticks_;
    return {now_ns, now_ns};
  }
  early_ticks_ = 0;
  return {now_ns, due};
}

}  // namespace rumo
