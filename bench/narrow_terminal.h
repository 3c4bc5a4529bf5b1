// The screen of a narrow UTF-8 terminal as the bench reads rumo's stream:
// cursor positions (clamped to the window), clearing, line ends, and UTF-8
// text in cells, a character of the C library's width two covering two, one
// of East Asian ambiguous width one. Other sequences are read and ignored;
// nothing wraps. The tests' terminal model does the same, but shows rows as
// text; here every cell can be compared with the cell it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rumo_bench {

struct Screen {
  int rows = 0;
  int cols = 0;
  // Row by row; each cell its character in UTF-8, empty for the second
  // column of a wide one.
  std::vector<std::string> cells;

  // Rows and columns from 1.
  const std::string& cell(int row, int col) const {
    return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))];
  }
  bool operator==(const Screen&) const = default;
  // Whether `text` stands in one of its rows.
  bool shows(std::string_view text) const;
};

class NarrowTerminal {
 public:
  NarrowTerminal(int rows, int cols);

  // A sequence or a character cut at the end waits for the rest.
  void write(std::string_view bytes);
  const Screen& screen() const { return screen_; }

 private:
  void clear();
  void put(std::string_view character);

  Screen screen_;
  std::string unfinished_;
  int row_ = 1;
  int col_ = 1;
};

// The columns a narrow terminal gives the character: 2 for the C library's
// width two, 1 for every other.
int narrow_columns(std::string_view character);

}  // namespace rumo_bench
