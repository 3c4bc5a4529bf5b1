/*
 * Reads README.md afresh from the source folder on each call and compares line beginnings exactly,
 * case included.
 */
#include "readme_lines.h"

#include "tmux_session.h"

namespace rumo::testing {

std::string readme_line(const std::string& start) {
  for (const std::string& line : lines_of(read_file(std::string(RUMO_SOURCE_DIR) + "/README.md"))) {
    if (line.starts_with(start)) return line;
  }
  return "";
}

}  // namespace rumo::testing
