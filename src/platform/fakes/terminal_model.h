// For tests: a terminal that interprets what the platform writes to it, as
// far as the scene's drawing goes: cursor positions (clamped to the window,
// as terminals do), clearing, erasing, line ends, and UTF-8 text
// in cells, a character of the C library's width two covering two, and one
// of East Asian ambiguous width as many as the terminal gives it. A
// character written over half of a wide one blanks its other half, as
// terminals do. The private modes set and reset (ESC "[?" n "h" and "l")
// are kept; other sequences, character sets chosen among them, are read
// and ignored; nothing wraps. A sequence or a character cut at the end of a
// write waits for the rest. A copy keeps the screen as it is, to compare
// with later.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

class TerminalModel {
 public:
  // `ambiguous_width`: the columns of a character the C library gives one
  // column that is neither ASCII nor half-width katakana.
  TerminalModel(int rows, int cols, int ambiguous_width = 1);

  void write(std::string_view bytes);
  void clear();
  // A row, 1-based, its cells' characters joined: a character two cells
  // wide is followed by nothing for its second cell; trailing blanks kept.
  std::string row(int row) const;
  // Every row, with its trailing blanks removed.
  std::vector<std::string> rows() const;
  // A cell, 1-based: its character, empty for the second cell of a wide one.
  const std::string& cell(int row, int col) const {
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  }
  int row_count() const { return rows_; }
  int column_count() const { return cols_; }
  // Whether `text` stands in one of its rows.
  bool shows(std::string_view text) const;
  // The same cells, wherever the cursor is.
  bool same_cells(const TerminalModel& other) const { return cells_ == other.cells_; }
  // Private mode `mode` was set last, not reset.
  bool mode_on(int mode) const { return modes_on_.contains(mode); }

 private:
  void put(std::string_view character);
  // ESC "[?" `numbers` "h" (`on`) or "l": each of the numbers between ";".
  void set_modes(std::string_view numbers, bool on);
  // ESC "[" params "K": 0 from the cursor to the line's end, 1 from its
  // start to the cursor, 2 all of it.
  void erase_in_line(std::string_view params);
  // ESC "[" params "J": the same for the screen.
  void erase_in_screen(std::string_view params);
  int columns_of(std::string_view character) const;

  int rows_;
  int cols_;
  int ambiguous_width_;
  std::vector<std::vector<std::string>> cells_;
  std::set<int> modes_on_;
  std::string unfinished_;
  int row_ = 1;
  int col_ = 1;
};

}  // namespace rumo
