/*
 * Hands out due times on a grid one period apart, and derives from each when to send the last
 * drawing and when the tick may begin.
 */
#include "platform/time/pacing.h"

#include <algorithm>

#include "platform/time/clock.h"

namespace rumo {

PacingSchedule::PacingSchedule(std::uint32_t ticks_per_second)
    : period_ns_(ticks_per_second == 0 ? 0 : kNsPerSecond / static_cast<std::int64_t>(ticks_per_second)) {}

std::int64_t PacingSchedule::next_due(std::int64_t now_ns) {
  if (!paced()) return now_ns;
  // More than two periods behind: no burst of ticks to catch up.
  if (restart_ || now_ns - due_ns_ > 2 * period_ns_) due_ns_ = now_ns;
  restart_ = false;
  const std::int64_t due = due_ns_;
  // Counted from the due time, not from now, so a late tick does not shift the ones after it.
  due_ns_ += period_ns_;
  return due;
}

PaceStep PacingSchedule::next(std::int64_t now_ns, bool changed_screen) {
  if (!paced()) {
    restart_ = false;
    return {now_ns, now_ns, now_ns};
  }
  const std::int64_t due = next_due(now_ns);
  // The change belongs to the tick one period earlier: at 100 ticks a second, now 1 ms and due 30
  // ms send at 20 ms.
  const std::int64_t send_at = changed_screen ? std::max(now_ns, due - period_ns_) : now_ns;
  return {send_at, std::max(send_at, due - kRunAheadNs), due};
}

}  // namespace rumo
