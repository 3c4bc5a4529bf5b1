// Bytes shown in a test's message as one line of plain text.
#pragma once

#include <string>
#include <string_view>

namespace rumo::testing {

// ESC as \e, a backslash doubled, any other byte outside printable ASCII as
// \xNN.
std::string escaped(std::string_view bytes);

}  // namespace rumo::testing
