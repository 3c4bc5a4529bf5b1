/*
 * Works out once, from the window's size, how far the picture is shifted, then cuts each text to
 * what fits from its shifted place. A row or column count of 0 lifts the limit in that direction.
 * Byte counts serve as column counts, since each Shift-JIS byte stands for one cell.
 */
#include "platform/screen/picture_placement.h"

#include <algorithm>

#include "platform/screen/shift_jis.h"

namespace rumo {

// Integer halves: 40 rows give (40 - 25) / 2 = 7, and 26 give 0. A smaller window would come out
// negative, so it is held at 0.
PicturePlacement::PicturePlacement(WindowSize window)
    : rows_(window.rows),
      cols_(window.cols),
      row_offset_(std::max(0, (window.rows - ScreenRecord::kRows) / 2)),
      col_offset_(std::max(0, (window.cols - ScreenRecord::kCols) / 2)) {}

std::size_t PicturePlacement::fitting(SjisText text, std::int64_t row, std::int64_t col) const {
  const std::int64_t first_row = window_row(row), first_col = window_col(col);
  if (rows_ > 0 && (first_row < 1 || first_row > rows_)) return 0;
  if (cols_ <= 0) return text.size();
  // The window's last cell is never written: a terminal that wraps at once
  // at the last column would scroll.
  const bool last_row = first_row == rows_;
  // From column 53 of 60 there is room for 8 bytes, or 7 in the last row.
  const std::int64_t room = cols_ - first_col + (last_row ? 0 : 1);
  if (room <= 0 || first_col < 1) return 0;
  if (static_cast<std::int64_t>(text.size()) <= room) return text.size();
  std::size_t fits = 0;
  while (fits < text.size()) {
    // A lead byte at the end of the text, or without a valid trail byte, counts as one column by
    // itself.
    const bool double_byte = fits + 1 < text.size() && is_sjis_lead_byte(static_cast<unsigned char>(text[fits])) &&
                             is_sjis_trail_byte(static_cast<unsigned char>(text[fits + 1]));
    const std::size_t next = fits + (double_byte ? 2 : 1);
    if (static_cast<std::int64_t>(next) > room) break;
    fits = next;
  }
  return fits;
}

std::int64_t PicturePlacement::prompt_row() const {
  const std::int64_t below = window_row(kSceneLastRow);
  return rows_ > 0 ? std::min<std::int64_t>(below, rows_) : below;
}

}  // namespace rumo
