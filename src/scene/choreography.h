// Where every pass of the choreography begins and ends, and how long it is.
#pragma once

#include <cstdint>

namespace rumo {

// The rider's drawing position at launch: the figure's head and wheel then
// stand over columns 40 and 41, the middle of an 80-column screen.
inline constexpr std::uint16_t kHomeRow = 7;
inline constexpr std::uint16_t kHomeCol = 36;

// The ticks of one pass: its ride steps, the ticks of its waits and those that
// open frames of the figure.
inline constexpr std::uint64_t kTicksPerPass = 3572;

}  // namespace rumo
