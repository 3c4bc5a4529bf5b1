/*
 * Replays a terminal's byte stream into a grid of cells. write() splits the bytes into escape
 * sequences, control bytes and characters, moves the cursor itself and hands characters to put(),
 * which asks narrow_columns() how many cells each takes. The cursor counts from 1, and col_ rests
 * one past the last column once a row is full.
 */
#include "narrow_terminal.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace rumo_bench {
namespace {

// A continuation byte also gives 1, so write() still advances through malformed text.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

int narrow_columns(std::string_view character) {
  if (character.size() == 1) return 1;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  // This switches the calling thread only, and the previous locale has to be back before
  // returning.
  const locale_t previous = uselocale(utf8);
  wchar_t wide = 0;
  std::mbstate_t state{};
  const std::size_t used = std::mbrtowc(&wide, character.data(), character.size(), &state);
  // For invalid or incomplete bytes mbrtowc returns a value no size matches, and wcwidth gives -1
  // for unprintable characters; both end as 1.
  const int width = used == character.size() ? wcwidth(wide) : 1;
  uselocale(previous);
  return width == 2 ? 2 : 1;
}

NarrowTerminal::NarrowTerminal(int rows, int cols) {
  screen_.rows = rows;
  screen_.cols = cols;
  clear();
}

void NarrowTerminal::clear() { screen_.cells.assign(static_cast<std::size_t>(screen_.rows * screen_.cols), " "); }

void NarrowTerminal::put(std::string_view character) {
  const int width = narrow_columns(character);
  // With 80 columns, a wide character at column 79 fits, but at 80 it is dropped and the cursor
  // stays.
  if (col_ + width - 1 > screen_.cols) return;
  const auto at = static_cast<std::size_t>((row_ - 1) * screen_.cols + (col_ - 1));
  screen_.cells[at] = character;
  if (width == 2) screen_.cells[at + 1].clear();
  col_ += width;
}

void NarrowTerminal::write(std::string_view more) {
  std::string joined = std::move(unfinished_);
  joined += more;
  unfinished_.clear();
  const std::string_view bytes = joined;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Stopping here also keeps the read of bytes[i + 1] below within bounds.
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
        // On 80 columns "5;200" gives row 5, column 80; an empty number reads as 0 and becomes 1.
        row_ = std::clamp(row, 1, screen_.rows);
        col_ = std::clamp(col, 1, screen_.cols);
      } else if (final == 'J' && params == "2") {
        clear();
      }
      i = end + 1;
    } else if (b == '\r') {
      col_ = 1;
      ++i;
    } else if (b == '\n') {
      // The column is kept, and on the bottom row nothing scrolls.
      row_ = std::min(row_ + 1, screen_.rows);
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

bool Screen::shows(std::string_view text) const {
  for (int row = 1; row <= rows; ++row) {
    std::string line;
    for (int col = 1; col <= cols; ++col) line += cell(row, col);
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace rumo_bench
