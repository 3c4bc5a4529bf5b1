// RUMO_TICKS_PER_SECOND: how many ticks the animation performs each second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rumo {

inline constexpr char kTickRateVariable[] = "RUMO_TICKS_PER_SECOND";
inline constexpr std::uint32_t kDefaultTicksPerSecond = 60;
inline constexpr std::uint32_t kMaxTicksPerSecond = 100000;

// The rate a value of the variable sets (nullptr: not set, the default), or
// nothing when it is not a whole number from 0 to kMaxTicksPerSecond.
std::optional<std::uint32_t> parse_ticks_per_second(const char* value);

// The one line, ending in a line feed, that refuses `value`.
std::string tick_rate_error(std::string_view value);

}  // namespace rumo
