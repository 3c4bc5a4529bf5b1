/*
 * Keeps a grid of cells, each holding one character's bytes, and a 1-based cursor. write splits
 * its input into sequences and characters, hands them to the erasing, mode and put methods, and
 * carries an unfinished tail over to its next call. A wide character stands in its first cell and
 * leaves the second an empty string; erasing and overwriting recognise a half by that empty
 * string, so a blank cell must hold a space.
 */
#include "platform/fakes/terminal_model.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <utility>

namespace rumo {
namespace {

// Judges by the first byte alone: 0xE2 announces three bytes. A continuation byte with no lead
// before it counts as a character of one.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

locale_t utf8_locale() {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return utf8;
}

// U+FF61 to U+FF9F.
bool is_half_width_katakana(wchar_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

}  // namespace

TerminalModel::TerminalModel(int rows, int cols, int ambiguous_width)
    : rows_(rows), cols_(cols), ambiguous_width_(ambiguous_width) {
  clear();
}

int TerminalModel::columns_of(std::string_view character) const {
  if (character.size() == 1) return 1;
  // Decoding and wcwidth depend on the locale, so UTF-8 is set for this thread only and the
  // previous locale put back below.
  const locale_t previous = uselocale(utf8_locale());
  wchar_t wide = 0;
  std::mbstate_t state{};
  const std::size_t used = std::mbrtowc(&wide, character.data(), character.size(), &state);
  const int width = used == character.size() ? wcwidth(wide) : 1;
  uselocale(previous);
  if (width == 2) return 2;
  // Everything not of width two ends here, characters wcwidth does not know included. With an
  // ambiguous width of 2, a star of width one takes 2 columns, while half-width katakana stays at
  // 1.
  return wide >= 0x80 && !is_half_width_katakana(wide) ? ambiguous_width_ : 1;
}

void TerminalModel::clear() {
  cells_.assign(static_cast<std::size_t>(rows_), std::vector<std::string>(static_cast<std::size_t>(cols_), " "));
}

// Parameters other than "1" and "2" erase from the cursor on. With a wide character in columns 4
// and 5 and the cursor on 5, erasing begins at 4.
void TerminalModel::erase_in_line(std::string_view params) {
  auto& line = cells_[static_cast<std::size_t>(row_ - 1)];
  int first = col_, last = cols_;
  if (params == "1") {
    first = 1;
    last = col_;
  } else if (params == "2") {
    first = 1;
  }
  // A wide character half erased goes whole.
  if (first > 1 && line[static_cast<std::size_t>(first - 1)].empty()) --first;
  if (last < cols_ && line[static_cast<std::size_t>(last)].empty()) ++last;
  for (int col = first; col <= last; ++col) line[static_cast<std::size_t>(col - 1)].assign(1, ' ');
}

void TerminalModel::erase_in_screen(std::string_view params) {
  if (params == "2") {
    clear();
    return;
  }
  // Whole rows first, then the cursor's own row in part. With the cursor in row 3 of 5, "1" blanks
  // rows 1 and 2 and row 3 up to the cursor; no parameter blanks rows 4 and 5 and the rest of row
  // 3. The cursor stays.
  const bool above = params == "1";
  for (int row = above ? 1 : row_ + 1; row <= (above ? row_ - 1 : rows_); ++row) {
    cells_[static_cast<std::size_t>(row - 1)].assign(static_cast<std::size_t>(cols_), " ");
  }
  erase_in_line(above ? "1" : "");
}

void TerminalModel::put(std::string_view character) {
  const int width = columns_of(character);
  // A character that does not fit is dropped and the cursor stays, so a wide one is not drawn in
  // the last column.
  if (col_ + width - 1 > cols_) return;
  auto& line = cells_[static_cast<std::size_t>(row_ - 1)];
  const auto cell = [&](int col) -> std::string& { return line[static_cast<std::size_t>(col - 1)]; };
  // Half of a wide character overwritten: the other half goes too.
  if (col_ > 1 && cell(col_).empty()) cell(col_ - 1).assign(1, ' ');
  const int after = col_ + width;
  // Both neighbours are mended before the new character is stored, as storing it overwrites the
  // empty string that marks a half. A narrow character put on the first half of a wide one in
  // columns 4 and 5 turns column 5 into a space.
  if (after <= cols_ && cell(after).empty()) cell(after).assign(1, ' ');
  cell(col_) = std::string(character);
  if (width == 2) cell(col_ + 1).clear();
  col_ += width;
}

void TerminalModel::write(std::string_view more) {
  std::string joined = std::move(unfinished_);
  joined += more;
  unfinished_.clear();
  const std::string_view bytes = joined;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Has to come first: the tests after it read the byte behind the ESC.
    if (b == 0x1B && i + 1 == bytes.size()) {
      unfinished_ = bytes.substr(i);
      return;
    }
    if (b == 0x1B && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      if (end == bytes.size()) {
        unfinished_ = bytes.substr(i);
        return;
      }
      const std::string_view params = bytes.substr(i + 2, end - i - 2);
      const char final = bytes[end];
      if (final == 'H') {
        int row = 1, col = 1;
        if (const std::size_t semicolon = params.find(';'); semicolon != std::string_view::npos) {
          row = std::atoi(std::string(params.substr(0, semicolon)).c_str());
          col = std::atoi(std::string(params.substr(semicolon + 1)).c_str());
        }
        // Clamping also covers a missing number, which atoi reads as 0 and which becomes 1. In a
        // window of 25 by 80, "99;200" lands on 25, 80.
        row_ = std::clamp(row, 1, rows_);
        col_ = std::clamp(col, 1, cols_);
      } else if (final == 'J') {
        erase_in_screen(params);
      } else if (final == 'K') {
        erase_in_line(params);
      } else if ((final == 'h' || final == 'l') && params.starts_with('?')) {
        set_modes(params.substr(1), final == 'h');
      }
      // Reached for unknown final bytes too, so such a sequence is skipped whole and none of it
      // shows as text.
      i = end + 1;
    } else if (b == 0x1B && bytes[i + 1] >= 0x20 && bytes[i + 1] <= 0x2F) {
      // A character set chosen, as ESC ( B does: nothing shown.
      if (i + 2 == bytes.size()) {
        unfinished_ = bytes.substr(i);
        return;
      }
      i += 3;
    } else if (b == '\r') {
      col_ = 1;
      ++i;
    } else if (b == '\n') {
      // Keeps the column, and in the last row stays there without scrolling.
      row_ = std::min(row_ + 1, rows_);
      ++i;
    } else if (b < 0x20) {
      ++i;
    } else {
      const std::size_t length = utf8_length(b);
      if (i + length > bytes.size()) {
        unfinished_ = bytes.substr(i);
        return;
      }
      put(bytes.substr(i, length));
      i += length;
    }
  }
}

void TerminalModel::set_modes(std::string_view numbers, bool on) {
  std::size_t start = 0;
  while (start <= numbers.size()) {
    // Without a further semicolon the number runs to the end, and start then passes size() and
    // ends the loop: "7;25" gives 7, then 25.
    const std::size_t end = std::min(numbers.find(';', start), numbers.size());
    const int mode = std::atoi(std::string(numbers.substr(start, end - start)).c_str());
    if (on) {
      modes_on_.insert(mode);
    } else {
      modes_on_.erase(mode);
    }
    start = end + 1;
  }
}

std::string TerminalModel::row(int row) const {
  std::string line;
  // at() throws for a row outside the window, row 0 included, which wraps to a huge index.
  for (const std::string& cell : cells_.at(static_cast<std::size_t>(row - 1))) line += cell;
  return line;
}

bool TerminalModel::shows(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r) {
    // Searched row by row, so a text that runs on into the next row is not found.
    if (row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> TerminalModel::rows() const {
  std::vector<std::string> all;
  for (int r = 1; r <= rows_; ++r) {
    std::string line = row(r);
    line.erase(line.find_last_not_of(' ') + 1);
    all.push_back(line);
  }
  return all;
}

}  // namespace rumo
