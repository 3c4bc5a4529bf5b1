// What the screen shows: the byte each cell of a 25 x 80 grid was last
// written with, which cells hold the second byte of a double-byte character,
// and where the cursor stands. It follows the screen, so a write can be told
// apart from a rewrite of what is already there, and it keeps which cells of
// which rows were written since they were last taken, so that what changed
// can be found without looking at every cell.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/screen/shift_jis.h"

namespace rumo {

class ScreenRecord {
 public:
  // The picture the scene is laid out for.
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // The columns of a row written since they were last taken, first to last;
  // none when first is 0.
  struct Written {
    int first = 0;
    int last = 0;
  };

  ScreenRecord() { clear(); }

  void locate(std::int64_t row, std::int64_t col) {
    row_ = row;
    col_ = col;
  }
  // Writes at the cursor and moves it on; what falls outside the grid is not
  // kept. A carriage return and a line feed move the cursor as a terminal's
  // do, and a bell shows nothing. A double-byte character is one within the
  // text written; one that the write covers half of goes blank, as on a
  // terminal, which cannot show half a character.
  void write(std::string_view bytes) {
    // The commonest write of all, which the pedal flicker makes sixteen
    // times a ride step: one double-byte character inside the grid, with a
    // cell after it.
    if (bytes.size() == 2 && row_ >= 1 && row_ <= kRows && col_ >= 1 && col_ < kCols - 1 && begins_double_byte(bytes)) {
      write_character(bytes);
    } else {
      write_text(bytes);
    }
  }
  // Every cell blank; the cursor stays where it was.
  void clear();
  void show_cursor(bool shown);

  // Whether anything visible has changed since the last call.
  bool take_changed();
  // The rows written since they were last taken, a bit for each, row 1 the
  // lowest.
  std::uint32_t written_rows() const { return written_rows_; }
  // What of `row` was written since the last call for it, which forgets it.
  Written take_written(int row);
  // Every cell counts as written, as for a screen that shows nothing yet.
  void all_written();

  bool cursor_shown() const { return cursor_shown_; }
  std::int64_t cursor_row() const { return row_; }
  std::int64_t cursor_col() const { return col_; }
  // The kCols bytes of a row, 1 to kRows.
  std::string_view row(int row) const { return {cells_[row - 1].data(), kCols}; }
  // For each cell of a row, whether it holds the second byte of a
  // double-byte character.
  std::span<const bool, kCols> second_halves(int row) const { return second_halves_[row - 1]; }

 private:
  // `bytes`: a double-byte character.
  void write_character(std::string_view bytes);
  void write_text(std::string_view bytes);
  // Before cells `first` to `last` of a row (counted from 0) are written:
  // the other half of a character they cut goes blank.
  void cut_around(std::size_t row, std::size_t first, std::size_t last) {
    const auto& halves = second_halves_[row];
    if (halves[first] | (last + 1 < kCols && halves[last + 1])) [[unlikely]]
      blank_cut_halves(row, first, last);
  }
  void blank_cut_halves(std::size_t row, std::size_t first, std::size_t last);
  // One byte, into a cell of the grid counted from 0.
  void put(std::size_t row, std::size_t col, char byte, bool second_half);
  void mark_written(int row, int first, int last);

  std::array<std::array<char, kCols>, kRows> cells_;
  std::array<std::array<bool, kCols>, kRows> second_halves_{};
  std::array<Written, kRows> written_{};
  std::uint32_t written_rows_ = 0;
  std::int64_t row_ = 1;
  std::int64_t col_ = 1;
  bool cursor_shown_ = true;
  bool changed_ = false;
};

}  // namespace rumo
