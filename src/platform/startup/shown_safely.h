// Outside input quoted in rumo's own messages.
#pragma once

#include <string>
#include <string_view>

namespace rumo {

// `text` as it may safely reach a terminal: bytes other than printable ASCII,
// and the backslash that escapes them, as escapes.
std::string shown_safely(std::string_view text);

}  // namespace rumo
