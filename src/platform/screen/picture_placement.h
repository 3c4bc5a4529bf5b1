// Where the scene's 80 x 25 picture stands in a terminal's window: in the
// middle of a larger one, at the top left of a smaller one, of which only
// what fits is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/screen/screen_record.h"
#include "platform/screen/window_size.h"

namespace rumo {

class PicturePlacement {
 public:
  // The scene's last row: the prompt comes below it.
  static constexpr int kSceneLastRow = 11;

  // A window that does not say its size takes the picture as it is.
  PicturePlacement() = default;
  explicit PicturePlacement(WindowSize window);

  // The window's row and column of the picture's (row, col).
  std::int64_t window_row(std::int64_t row) const { return row + row_offset_; }
  std::int64_t window_col(std::int64_t col) const { return col + col_offset_; }
  // What of a text falls inside the window: its first `bytes`, and then
  // `blanks` columns, where a double-byte character that the window's edge
  // cuts in two leaves a column before the edge.
  struct Fit {
    std::size_t bytes = 0;
    std::size_t blanks = 0;
  };
  // What of `text`, written from the picture's (row, col), falls inside the
  // window: nothing in a row outside it; no more than reaches its right
  // edge, or the column before it in its last row, and never half a
  // double-byte character.
  Fit fitting(SjisText text, std::int64_t row, std::int64_t col) const {
    const std::int64_t first_row = window_row(row), first_col = window_col(col);
    if (rows_ > 0 && (first_row < 1 || first_row > rows_)) return {};
    if (cols_ <= 0) return {text.size()};
    // The window's last cell is never written: a terminal that wraps at once
    // at the last column would scroll.
    const std::int64_t room = cols_ - first_col + (first_row == rows_ ? 0 : 1);
    if (room <= 0 || first_col < 1) return {};
    // Most texts fit whole.
    if (static_cast<std::int64_t>(text.size()) <= room) return {text.size()};
    return cut(text, static_cast<std::size_t>(room));
  }
  // Whether every cell of the picture stands inside the window, as it does
  // in one that does not say its size.
  bool shows_whole_picture() const {
    return rows_ == 0 || (rows_ >= ScreenRecord::kRows && cols_ >= ScreenRecord::kCols);
  }
  // The window's size; 0 where it is not known.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The row the way out moves to before a line end gives the prompt a line
  // of its own: the scene's last row, or the window's last when that is
  // outside it.
  std::int64_t prompt_row() const;

 private:
  // The whole characters of `text` that fit `room` columns, which it
  // passes.
  static Fit cut(SjisText text, std::size_t room);

  int rows_ = 0;  // 0: no limit
  int cols_ = 0;
  int row_offset_ = 0;
  int col_offset_ = 0;
};

}  // namespace rumo
