/*
 * Centres the picture in the window, cuts texts at the window's edge and finds the row for the
 * prompt.
 */
#include "platform/screen/picture_placement.h"

#include <algorithm>

#include "platform/screen/shift_jis.h"

namespace rumo {

// A smaller window would give a negative offset, which is held at 0 so that the picture's top left
// stays in view.
PicturePlacement::PicturePlacement(WindowSize window)
    : rows_(window.rows),
      cols_(window.cols),
      row_offset_(std::max(0, (window.rows - ScreenRecord::kRows) / 2)),
      col_offset_(std::max(0, (window.cols - ScreenRecord::kCols) / 2)) {}

PicturePlacement::Fit PicturePlacement::cut(SjisText text, std::size_t room) {
  std::size_t fits = 0;
  while (fits < text.size()) {
    const std::size_t next = fits + (begins_double_byte(text.substr(fits)) ? 2 : 1);
    // With room for 3, "ab" and a double-byte character stop at 2 bytes and leave 1 blank.
    if (next > room) break;
    fits = next;
  }
  return {fits, room - fits};
}

std::int64_t PicturePlacement::prompt_row() const {
  const std::int64_t below = window_row(kSceneLastRow);
  return rows_ > 0 ? std::min<std::int64_t>(below, rows_) : below;
}

}  // namespace rumo
