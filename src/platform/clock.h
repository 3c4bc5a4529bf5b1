// The clocks: monotonic for pacing, local wall time for the clock line.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace rumo {

std::int64_t monotonic_now_ns();
// Sleeps until the monotonic clock reaches `deadline_ns`; false when a
// signal interrupted the sleep.
bool sleep_until_ns(std::int64_t deadline_ns);

void read_local_date(ClockFields& fields);
void read_local_time(ClockFields& fields);

}  // namespace rumo
