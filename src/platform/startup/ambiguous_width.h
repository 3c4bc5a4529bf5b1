// RUMO_AMBIGUOUS_WIDTH: how many columns the terminal gives a character of
// East Asian ambiguous width, told instead of asked. Where the terminal's
// answers would be taken for a key (GNU screen's blanker), it is the only
// way to know.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rumo {

inline constexpr char kAmbiguousWidthVariable[] = "RUMO_AMBIGUOUS_WIDTH";

// The columns a value of the variable says, 1 or 2; 0 when it is not set and
// the terminal is to be asked; nothing for any other value.
std::optional<int> parse_ambiguous_width(const char* value);

// The one line, ending in a line feed, that refuses `value`.
std::string ambiguous_width_error(std::string_view value);

}  // namespace rumo
