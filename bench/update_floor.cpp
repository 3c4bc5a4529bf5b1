#include "update_floor.h"

#include <string>
#include <string_view>

namespace rumo_bench {
namespace {

std::size_t digits(int value) { return std::to_string(value).size(); }

std::size_t cursor_move_bytes(int row, int col) {
  return std::string_view("\x1b[;H").size() + digits(row) + digits(col);
}

bool is_half_width_katakana(std::string_view character) {
  // U+FF61 to U+FF9F: single-byte in Shift-JIS, one column everywhere.
  return character >= "\xEF\xBD\xA1" && character <= "\xEF\xBE\x9F";
}

// The columns the character at `col` covers with what belongs to it: two for
// a double-byte character of Shift-JIS (every one beyond ASCII but the
// half-width katakana), wide or with its blank, one for any other.
int span(const rumo::TerminalModel& screen, int row, int col) {
  const std::string& character = screen.cell(row, col);
  const bool double_byte = character.size() > 1 && !is_half_width_katakana(character);
  return double_byte && col < screen.column_count() ? 2 : 1;
}

}  // namespace

std::size_t update_floor(const rumo::TerminalModel& before, const rumo::TerminalModel& after) {
  std::size_t bytes = 0;
  for (int row = 1; row <= after.row_count(); ++row) {
    int run_start = 0;  // 0: no run open
    int run_end = 0;
    auto close_run = [&] {
      if (run_start == 0) return;
      bytes += cursor_move_bytes(row, run_start);
      for (int col = run_start; col <= run_end; ++col) bytes += after.cell(row, col).size();
    };
    for (int col = 1; col <= after.column_count();) {
      const int width = span(after, row, col);
      bool changed = false;
      for (int c = col; c < col + width; ++c) changed = changed || before.cell(row, c) != after.cell(row, c);
      if (changed) {
        if (run_start == 0 || col - run_end - 1 >= kJoinedGap) {
          close_run();
          run_start = col;
        }
        run_end = col + width - 1;
      }
      col += width;
    }
    close_run();
  }
  return bytes;
}

}  // namespace rumo_bench
