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
  // How many bytes of `text`, written from the picture's (row, col), fall
  // inside the window: none in a row outside it; no more than reach its
  // right edge, or the column before it in its last row, and never half a
  // double-byte character.
  std::size_t fitting(SjisText text, std::int64_t row, std::int64_t col) const;
  // The row the way out moves to before a line end gives the prompt a line
  // of its own: the scene's last row, or the window's last when that is
  // outside it.
  std::int64_t prompt_row() const;

 private:
  int rows_ = 0;  // 0: no limit
  int cols_ = 0;
  int row_offset_ = 0;
  int col_offset_ = 0;
};

}  // namespace rumo
