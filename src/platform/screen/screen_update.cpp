/*
 * Compares the record with a copy of the cells already dealt with, and appends only what brings
 * the terminal into line. append() settles a pending clear and the cursor mode first, then passes
 * each written row to append_row(), which finds the runs of changed cells, joins near ones and
 * sends them. The copy also takes in cells that the window cuts off, so a changed window needs
 * forget() before the next append().
 */
#include "platform/screen/screen_update.h"

#include <algorithm>
#include <bit>
#include <span>

#include "platform/screen/escape_sequences.h"

namespace rumo {

void ScreenUpdate::blank() {
  for (auto& row : shown_) row.fill(' ');
}

// The copy can be blanked ahead of the clear itself, because append() sends the clear before any
// cells.
void ScreenUpdate::cleared() {
  clear_pending_ = true;
  blank();
}

void ScreenUpdate::forget(ScreenRecord& record) {
  cleared();
  // Unknown equals neither mode, so the next append() sends the mode whichever it is.
  cursor_ = Cursor::kUnknown;
  record.all_written();
}

void ScreenUpdate::append(ScreenRecord& record, const PicturePlacement& placement, TextEncoder& encoder,
                          OutputBuffer& out) {
  if (clear_pending_) {
    out.append(kClearScreen);
    out.append(kCursorHome);
    clear_pending_ = false;
  }
  const Cursor wanted = record.cursor_shown() ? Cursor::kShown : Cursor::kHidden;
  if (cursor_ != wanted) {
    out.append(wanted == Cursor::kShown ? kShowCursor : kHideCursor);
    cursor_ = wanted;
  }
  // Works on a copy of the bits, as take_written() clears them in the record. Each step drops the
  // lowest bit, so rows go out from the top: bits 101 give row 1, then row 3.
  for (std::uint32_t rows = record.written_rows(); rows != 0; rows &= rows - 1) {
    const int row = std::countr_zero(rows) + 1;
    append_row(record, row, record.take_written(row), placement, encoder, out);
  }
}

void ScreenUpdate::append_row(const ScreenRecord& record, int row, ScreenRecord::Written written,
                              const PicturePlacement& placement, TextEncoder& encoder, OutputBuffer& out) {
  constexpr int kCols = ScreenRecord::kCols;
  const std::string_view cells = record.row(row);
  const std::span<const bool, kCols> second_half = record.second_halves(row);
  auto& shown = shown_[static_cast<std::size_t>(row - 1)];
  const auto index = [](int col) { return static_cast<std::size_t>(col - 1); };
  const std::int64_t window_row = placement.window_row(row);
  const auto send = [&](int first, int last) {
    const SjisText text = cells.substr(index(first), static_cast<std::size_t>(last - first + 1));
    const std::size_t fits = placement.fitting(text, row, first);
    // A run that starts outside the window sends no cursor move either.
    if (fits == 0) return;
    out.append(CursorPosition(window_row, placement.window_col(first)).bytes());
    encoder.append(text.substr(0, fits), out);
  };
  // Whole characters: a run never begins in the second column of one.
  const int from = second_half[index(written.first)] ? written.first - 1 : written.first;
  const int to = written.last < kCols && second_half[index(written.last + 1)] ? written.last + 1 : written.last;
  // Most writes of a frame leave their cells as they were.
  if (std::equal(cells.begin() + index(from), cells.begin() + to, shown.begin() + index(from))) return;
  const auto same = [&](int col) { return shown[index(col)] == cells[index(col)]; };
  int run_first = 0, run_last = 0;
  for (int col = from; col <= to;) {
    while (col <= to && same(col)) ++col;
    if (col > to) break;
    // The changed cells from there, as whole characters.
    const int first = second_half[index(col)] ? col - 1 : col;
    while (col <= to && !same(col)) ++col;
    // Where only the first byte of a character changed, the loop stops on its second, which is
    // taken along. Past the last column there is no cell to look at, hence the bound.
    const int last = col <= kCols && second_half[index(col)] ? col : col - 1;
    col = last + 1;
    if (run_first != 0) {
      // The unchanged stretch between, sent as it is, where that is shorter
      // than a move; each of its cells takes a byte at least.
      const auto between = static_cast<std::size_t>(first - 1 - run_last);
      const std::size_t move = CursorPosition::size_of(window_row, placement.window_col(first));
      // A move to row 8, column 53 takes 4 + 1 + 2 = 7 bytes, so a gap of 6 one-byte cells is sent
      // along and one of 7 is not. The cheap cell count comes first and spares measuring long
      // gaps.
      if (between >= move || encoder.encoded_size(cells.substr(index(run_last + 1), between)) >= move) {
        send(run_first, run_last);
        run_first = 0;
      }
    }
    if (run_first == 0) run_first = first;
    run_last = last;
  }
  if (run_first != 0) send(run_first, run_last);
  // Done last, since same() compares with the old copy throughout the loop.
  std::copy(cells.begin() + index(from), cells.begin() + to, shown.begin() + index(from));
}

}  // namespace rumo
