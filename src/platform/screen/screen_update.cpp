#include "platform/screen/screen_update.h"

#include <algorithm>

#include "platform/screen/escape_sequences.h"

namespace rumo {

void ScreenUpdate::blank() {
  for (auto& row : shown_) row.fill(' ');
}

void ScreenUpdate::cleared() {
  clear_pending_ = true;
  blank();
}

void ScreenUpdate::forget(ScreenRecord& record) {
  cleared();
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
  for (int row = 1; row <= ScreenRecord::kRows; ++row) {
    const ScreenRecord::Written written = record.take_written(row);
    if (written.first != 0) append_row(row, written, record.row(row), placement, encoder, out);
  }
}

void ScreenUpdate::append_row(int row, ScreenRecord::Written written, std::string_view cells,
                              const PicturePlacement& placement, TextEncoder& encoder, OutputBuffer& out) {
  auto& shown = shown_[static_cast<std::size_t>(row - 1)];
  const auto at = [&](int col) { return static_cast<unsigned char>(cells[static_cast<std::size_t>(col - 1)]); };
  const auto move_to = [&](int col) { return CursorPosition(placement.window_row(row), placement.window_col(col)); };
  const auto send = [&](int first, int last) {
    const SjisText text = cells.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    const std::size_t fits = placement.fitting(text, row, first);
    if (fits == 0) return;
    out.append(move_to(first).bytes());
    encoder.append(text.substr(0, fits), out);
  };
  int looked_from = 0, run_first = 0, run_last = 0;
  int col = 1;
  // Characters are told apart from the start of the row, so that a run
  // never begins in the second column of one.
  for (; col <= ScreenRecord::kCols && col <= written.last;) {
    const int length = col < ScreenRecord::kCols && is_sjis_lead_byte(at(col)) && is_sjis_trail_byte(at(col + 1)) ? 2 : 1;
    const int end = col + length - 1;
    if (end >= written.first) {
      if (looked_from == 0) looked_from = col;
      const auto from = static_cast<std::size_t>(col - 1);
      const bool changed = !std::equal(shown.begin() + from, shown.begin() + from + length, cells.begin() + from);
      if (changed) {
        if (run_first != 0 && col > run_last + 1) {
          const std::size_t between = encoder.encoded_size(
              cells.substr(static_cast<std::size_t>(run_last), static_cast<std::size_t>(col - 1 - run_last)));
          if (between >= move_to(col).bytes().size()) {
            send(run_first, run_last);
            run_first = 0;
          }
        }
        if (run_first == 0) run_first = col;
        run_last = end;
      }
    }
    col += length;
  }
  if (run_first != 0) send(run_first, run_last);
  if (looked_from != 0) {
    std::copy(cells.begin() + looked_from - 1, cells.begin() + col - 1, shown.begin() + looked_from - 1);
  }
}

}  // namespace rumo
