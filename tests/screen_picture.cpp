/*
 * Keeps a grid with one string per column and joins a row's strings into the line a capture would
 * show. Later puts overwrite earlier ones, blanks included, and the scene builders stack such puts
 * on a picture passed by value, which they return.
 */
#include "screen_picture.h"

#include <set>

namespace rumo::testing {
namespace {

// Characters of East Asian ambiguous width: tmux, like most terminals, draws
// them one column wide.
const std::set<std::string> kAmbiguous = {"○", "■", "□", "┫", "┴", "∴", "∩", "☆", "‥"};

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// Half-width katakana and ASCII take one column; everything else the scene
// writes takes two.
bool is_single_column(const std::string& ch) {
  if (ch.size() == 1) return true;
  // UTF-8 strings of equal length compare in code point order, so two comparisons test the range.
  return ch.size() == 3 && ch >= "\xEF\xBD\xA1" && ch <= "\xEF\xBE\x9F";  // U+FF61 to U+FF9F
}

}  // namespace

ScreenPicture::ScreenPicture(int rows, int cols, int row_offset, int col_offset)
    : cells_(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols), " ")),
      row_offset_(row_offset),
      col_offset_(col_offset) {}

ScreenPicture& ScreenPicture::put(int row, int col, const std::string& text) {
  // A row above the window goes negative and wraps to a huge index, so the one test below skips it
  // too.
  const auto window_row = static_cast<std::size_t>(row + row_offset_ - 1);
  if (window_row >= cells_.size()) return *this;
  auto& cells = cells_[window_row];
  std::size_t c = static_cast<std::size_t>(col + col_offset_ - 1);
  for (std::size_t i = 0; i < text.size();) {
    const std::string ch = text.substr(i, utf8_length(static_cast<unsigned char>(text[i])));
    i += ch.size();
    if (is_single_column(ch)) {
      if (c < cells.size()) cells[c] = ch;
      c += 1;
      continue;
    }
    if (c + 1 < cells.size()) {
      cells[c] = ch;
      // One blank after an ambiguous character, an empty string after a wide one: 金 put at column
      // 10 fills cell 9 and empties cell 10, so the joined row has nothing extra after it.
      cells[c + 1].assign(kAmbiguous.count(ch), ' ');
    }
    c += 2;
  }
  return *this;
}

std::string ScreenPicture::row(int row) const {
  std::string line;
  for (const auto& cell : cells_.at(static_cast<std::size_t>(row - 1))) line += cell;
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole line goes.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::vector<std::string> ScreenPicture::rows() const {
  std::vector<std::string> all;
  for (int r = 1; r <= static_cast<int>(cells_.size()); ++r) all.push_back(row(r));
  return all;
}

ScreenPicture launch_scene(ScreenPicture picture) {
  picture.put(2, 5, "                         *             ☆ ‥         *     ");
  picture.put(4, 5, "       *                                     *             *   ");
  picture.put(8, 9, ". ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ..｡");
  picture.put(8, 53, " .O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ ");
  return picture;
}

ScreenPicture scene_with_figure(const std::array<std::string, 4>& figure, ScreenPicture picture) {
  picture = launch_scene(picture);
  picture.put(1, 1, "1995/4/7(金) 09:05");
  // Rows 7 to 10 from column 36; the frame's second row lands between the two strips of row 8.
  for (int row = 0; row < 4; ++row) picture.put(7 + row, 36, figure[static_cast<std::size_t>(row)]);
  return picture;
}

bool scene_is_showing(const std::vector<std::string>& screen) {
  return screen.size() >= 8 && screen[7].find("ﾛ.Oﾛ") != std::string::npos;
}

}  // namespace rumo::testing
