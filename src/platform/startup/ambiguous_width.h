// RUMO_AMBIGUOUS_WIDTH: how many columns the terminal gives a character of
// East Asian ambiguous width, told instead of asked. Where the terminal's
// answers would be taken for a key (GNU screen's blanker), it is the only
// way to know; without it, the usual width is taken there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rumo {

inline constexpr char kAmbiguousWidthVariable[] = "RUMO_AMBIGUOUS_WIDTH";

// The columns a value of the variable says, 1 or 2; 0 when it is not set and
// the terminal is to be asked; nothing for any other value.
std::optional<int> parse_ambiguous_width(const char* value);

// The width most terminals give those characters.
inline constexpr int kUsualAmbiguousWidth = 1;

// Whether the program runs as GNU screen's blanker, from the values of STY
// and WINDOW: screen gives every program it starts its session's name in
// STY, and each window's the window's number in WINDOW, but the blanker
// none. screen writes the blanker's output straight to the terminal and
// takes the terminal's answers for a key, which ends the blanker at once.
bool runs_as_screen_blanker(const char* sty, const char* window);

// The one line, ending in a line feed, that refuses `value`.
std::string ambiguous_width_error(std::string_view value);

}  // namespace rumo
