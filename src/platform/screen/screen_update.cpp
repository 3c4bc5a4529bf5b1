#include "platform/screen/screen_update.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "platform/screen/escape_sequences.h"

namespace rumo {

void ScreenUpdate::blank() {
  for (auto& row : shown_) row.fill(' ');
  for (auto& row : shown_halves_) row.fill(false);
}

// The copy can be blanked ahead of the clear itself, because append() sends the clear before any
// cells.
void ScreenUpdate::cleared() {
  clear_pending_ = true;
  blank();
}

void ScreenUpdate::forget(ScreenRecord& record) {
  cleared();
  modes_pending_ = true;
  repair_pending_ = false;
  cursor_ = Cursor::kUnknown;
  record.all_written();
}

[[gnu::always_inline]] inline void ScreenUpdate::send(const ScreenRecord& record, int row, int first, int last,
                                                      const PicturePlacement& placement, TextEncoder& encoder,
                                                      OutputBuffer& out) {
  const SjisText text =
      record.row(row).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  const PicturePlacement::Fit fit = placement.fitting(text, row, first);
  if (fit.bytes + fit.blanks == 0) return;
  out.append(CursorPosition(placement.window_row(row), placement.window_col(first)).bytes());
  encoder.append(text.substr(0, fit.bytes), out);
  // Where the window's edge cuts a character, the cells up to it go blank,
  // as a repaint of the record shows them.
  for (std::size_t i = 0; i < fit.blanks; ++i) out.append(" ");
}

inline void ScreenUpdate::append_cursor_mode(const ScreenRecord& record, OutputBuffer& out) {
  const Cursor wanted = record.cursor_shown() ? Cursor::kShown : Cursor::kHidden;
  if (cursor_ == wanted) return;
  out.append(wanted == Cursor::kShown ? kShowCursor : kHideCursor);
  cursor_ = wanted;
}

void ScreenUpdate::append(ScreenRecord& record, const PicturePlacement& placement, TextEncoder& encoder,
                          OutputBuffer& out) {
  if (clear_pending_) [[unlikely]] {
    if (modes_pending_) out.append(kDrawingModes);
    out.append(kClearScreen);
    out.append(kCursorHome);
    clear_pending_ = modes_pending_ = false;
  }
  if (!repair_pending_) [[likely]] {
    append_changes(record, placement, encoder, out);
    return;
  }
  const std::size_t before = out.pending_size();
  append_changes(record, placement, encoder, out);
  if (out.pending_size() == before) return;
  // Instead of the changes, which it covers.
  out.truncate(before);
  repair_pending_ = false;
  cursor_ = Cursor::kUnknown;
  append_window(record, placement, encoder, out);
}

inline void ScreenUpdate::append_changes(ScreenRecord& record, const PicturePlacement& placement, TextEncoder& encoder,
                                         OutputBuffer& out) {
  append_cursor_mode(record, out);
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
  auto& shown_half = shown_halves_[static_cast<std::size_t>(row - 1)];
  const auto index = [](int col) { return static_cast<std::size_t>(col - 1); };
  const std::int64_t window_row = placement.window_row(row);
  // Whole characters: a run never begins or ends inside one, of the record
  // or of what is shown, so that the terminal blanks nothing it is not sent.
  // The record blanks what a write leaves of a character, so that a cell
  // whose byte stays and whose part in a character changes stands beside
  // one whose byte changes, among the cells written, and a run reaches it.
  bool reshaped = false;
  const auto inside = [&](int col) { return second_half[index(col)] || (reshaped && shown_half[index(col)]); };
  const auto start_of = [&](int col) {
    while (inside(col)) --col;
    return col;
  };
  const auto end_of = [&](int col) {
    while (col < kCols && inside(col + 1)) ++col;
    return col;
  };
  int from = start_of(written.first);
  int to = end_of(written.last);
  // Most writes of a frame leave their cells as they were, and nearly all
  // leave every character where it was.
  if (std::equal(cells.begin() + index(from), cells.begin() + to, shown.begin() + index(from))) return;
  reshaped = !std::equal(second_half.begin() + index(from), second_half.begin() + to, shown_half.begin() + index(from));
  if (reshaped) {
    from = start_of(from);
    to = end_of(to);
  }
  const auto same = [&](int col) { return shown[index(col)] == cells[index(col)]; };
  int run_first = 0, run_last = 0;
  for (int col = from; col <= to;) {
    // Eight cells at a time over what stayed as it was, most of a row.
    constexpr int kWord = sizeof(std::uint64_t);
    for (std::uint64_t a, b; col + kWord - 1 <= to; col += kWord) {
      std::memcpy(&a, cells.data() + index(col), kWord);
      std::memcpy(&b, shown.data() + index(col), kWord);
      if (a != b) break;
    }
    while (col <= to && same(col)) ++col;
    if (col > to) break;
    // The changed cells from there, as whole characters.
    const int first = start_of(col);
    while (col <= to && !same(col)) ++col;
    const int last = end_of(col - 1);
    col = last + 1;
    if (run_first != 0) {
      // The unchanged stretch between, sent as it is, where that is shorter
      // than a move; each of its cells takes a byte at least.
      const auto between = static_cast<std::size_t>(first - 1 - run_last);
      const std::size_t move = CursorPosition::size_of(window_row, placement.window_col(first));
      if (between >= move || encoder.encoded_size(cells.substr(index(run_last + 1), between)) >= move) {
        send(record, row, run_first, run_last, placement, encoder, out);
        run_first = 0;
      }
    }
    if (run_first == 0) run_first = first;
    run_last = last;
  }
  if (run_first != 0) send(record, row, run_first, run_last, placement, encoder, out);
  std::copy(cells.begin() + index(from), cells.begin() + to, shown.begin() + index(from));
  std::copy(second_half.begin() + index(from), second_half.begin() + to, shown_half.begin() + index(from));
}

// Once in a while: kept small rather than fast.
[[gnu::cold]] void ScreenUpdate::append_window(const ScreenRecord& record, const PicturePlacement& placement,
                                               TextEncoder& encoder, OutputBuffer& out) {
  constexpr int kRows = ScreenRecord::kRows;
  // Fewer blank columns than this before a row's text are written as blanks,
  // more are erased, which takes a move and a few bytes.
  constexpr std::int64_t kShortestErasedLead = 6;
  out.append(kDrawingModes);
  append_cursor_mode(record, out);
  // A window that does not say its size counts as the picture's.
  const std::int64_t rows = placement.rows() > 0 ? placement.rows() : kRows;
  const std::int64_t cols = placement.cols() > 0 ? placement.cols() : ScreenRecord::kCols;
  const std::int64_t above = placement.window_row(1) - 1;
  if (above > 0) {
    out.append(CursorPosition(above, cols).bytes());
    out.append(kEraseFromScreenStart);
  }
  // The first of the window's rows that is blank from its first column on,
  // and all those after it up to the next that shows text.
  std::int64_t blank_from = above + 1;
  for (int row = 1; row <= kRows && placement.window_row(row) <= rows; ++row) {
    const std::string_view cells = record.row(row);
    const auto halves = record.second_halves(row);
    std::copy(cells.begin(), cells.end(), shown_[static_cast<std::size_t>(row - 1)].begin());
    std::copy(halves.begin(), halves.end(), shown_halves_[static_cast<std::size_t>(row - 1)].begin());
    const std::size_t last = cells.find_last_not_of(' ');
    if (last == std::string_view::npos) continue;
    const std::size_t first = cells.find_first_not_of(' ');
    const SjisText text = cells.substr(first, last - first + 1);
    const int first_col = static_cast<int>(first) + 1;
    const PicturePlacement::Fit fit = placement.fitting(text, row, first_col);
    if (fit.bytes + fit.blanks == 0) continue;
    const std::int64_t window_row = placement.window_row(row);
    for (; blank_from < window_row; ++blank_from) {
      out.append(CursorPosition(blank_from, 1).bytes());
      out.append(kEraseToLineEnd);
    }
    // The blank columns before the text, then the text as it fits, then
    // what is left of the line erased, but after a cell in the last column,
    // which the erase would take.
    const std::int64_t lead = placement.window_col(first_col) - 1;
    if (lead >= kShortestErasedLead) {
      out.append(CursorPosition(window_row, lead).bytes());
      out.append(kEraseFromLineStart);
      out.append(" ");
    } else {
      out.append(CursorPosition(window_row, 1).bytes());
      out.append(std::string_view("      ").substr(0, static_cast<std::size_t>(lead)));
    }
    encoder.append(text.substr(0, fit.bytes), out);
    for (std::size_t i = 0; i < fit.blanks; ++i) out.append(" ");
    if (lead + static_cast<std::int64_t>(fit.bytes + fit.blanks) < cols) out.append(kEraseToLineEnd);
    blank_from = window_row + 1;
  }
  if (blank_from <= rows) {
    out.append(CursorPosition(blank_from, 1).bytes());
    out.append(kEraseToScreenEnd);
  }
}

}  // namespace rumo
