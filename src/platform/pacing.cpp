#include "platform/pacing.h"

namespace rumo {

PacingSchedule::PacingSchedule(std::uint32_t ticks_per_second)
    : period_ns_(ticks_per_second == 0 ? 0 : 1'000'000'000 / static_cast<std::int64_t>(ticks_per_second)) {}

std::int64_t PacingSchedule::next_due(std::int64_t now_ns) {
  if (!paced()) return now_ns;
  // More than two periods behind: no burst of ticks to catch up.
  if (restart_ || now_ns - due_ns_ > 2 * period_ns_) due_ns_ = now_ns;
  restart_ = false;
  const std::int64_t due = due_ns_;
  due_ns_ += period_ns_;
  return due;
}

}  // namespace rumo
