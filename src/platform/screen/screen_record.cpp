#include "platform/screen/screen_record.h"

#include <algorithm>
#include <utility>

namespace rumo {

void ScreenRecord::locate(std::int64_t row, std::int64_t col) {
  row_ = row;
  col_ = col;
}

void ScreenRecord::write(std::string_view bytes) {
  for (char byte : bytes) {
    switch (byte) {
      case '\r':
        col_ = 1;
        continue;
      case '\n':
        ++row_;
        continue;
      case '\a':
        continue;
    }
    if (row_ >= 1 && row_ <= kRows && col_ >= 1 && col_ <= kCols) {
      char& cell = cells_[row_ - 1][col_ - 1];
      changed_ |= cell != byte;
      cell = byte;
      Written& written = written_[row_ - 1];
      const int col = static_cast<int>(col_);
      if (written.first == 0) {
        written = {col, col};
      } else {
        written.first = std::min(written.first, col);
        written.last = std::max(written.last, col);
      }
    } else {
      // A window larger than the record may show it.
      changed_ = true;
    }
    ++col_;
  }
}

void ScreenRecord::clear() {
  for (auto& row : cells_) row.fill(' ');
  changed_ = true;
}

void ScreenRecord::show_cursor(bool shown) {
  changed_ |= shown != cursor_shown_;
  cursor_shown_ = shown;
}

bool ScreenRecord::take_changed() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

ScreenRecord::Written ScreenRecord::take_written(int row) { return std::exchange(written_[row - 1], {}); }

void ScreenRecord::all_written() { written_.fill({1, kCols}); }

}  // namespace rumo
