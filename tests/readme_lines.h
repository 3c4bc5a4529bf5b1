// The README's recipes, read as a user copies them.
#pragma once

#include <string>

namespace rumo::testing {

// The README's first line that begins with `start`, or "" when there is none.
std::string readme_line(const std::string& start);

}  // namespace rumo::testing
