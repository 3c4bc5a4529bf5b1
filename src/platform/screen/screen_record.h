// What the screen shows: the byte each cell of a 25 x 80 grid was last
// written with, and where the cursor stands. It follows the screen, so a
// write can be told apart from a rewrite of what is already there, and it
// keeps, row by row, which cells were written since they were last taken,
// so that what changed can be found without looking at every cell.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rumo {

class ScreenRecord {
 public:
  // The picture the scene is laid out for.
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // The columns of a row written since they were last taken, first to last;
  // empty when first is 0.
  struct Written {
    int first = 0;
    int last = 0;
  };

  ScreenRecord() { clear(); }

  void locate(std::int64_t row, std::int64_t col);
  // Writes at the cursor and moves it on; what falls outside the grid is not
  // kept. A carriage return and a line feed move the cursor as a terminal's
  // do, and a bell shows nothing.
  void write(std::string_view bytes);
  // Every cell blank; the cursor stays where it was.
  void clear();
  void show_cursor(bool shown);

  // Whether anything visible has changed since the last call.
  bool take_changed();
  // What of `row` was written since the last call for it, which forgets it.
  Written take_written(int row);
  // Every cell counts as written, as for a screen that shows nothing yet.
  void all_written();

  bool cursor_shown() const { return cursor_shown_; }
  std::int64_t cursor_row() const { return row_; }
  std::int64_t cursor_col() const { return col_; }
  // The kCols bytes of a row, 1 to kRows.
  std::string_view row(int row) const { return {cells_[row - 1].data(), kCols}; }

 private:
  std::array<std::array<char, kCols>, kRows> cells_;
  std::array<Written, kRows> written_{};
  std::int64_t row_ = 1;
  std::int64_t col_ = 1;
  bool cursor_shown_ = true;
  bool changed_ = false;
};

}  // namespace rumo
