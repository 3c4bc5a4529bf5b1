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
  return ch.size() == 3 && ch >= "\xEF\xBD\xA1" && ch <= "\xEF\xBE\x9F";  // U+FF61 to U+FF9F
}

}  // namespace

ScreenPicture::ScreenPicture(int rows, int cols)
    : cells_(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols), " ")) {}

ScreenPicture& ScreenPicture::put(int row, int col, const std::string& text) {
  auto& cells = cells_.at(static_cast<std::size_t>(row - 1));
  std::size_t c = static_cast<std::size_t>(col - 1);
  for (std::size_t i = 0; i < text.size();) {
    const std::string ch = text.substr(i, utf8_length(static_cast<unsigned char>(text[i])));
    i += ch.size();
    if (is_single_column(ch)) {
      if (c < cells.size()) cells[c] = ch;
      c += 1;
      continue;
    }
    if (c < cells.size()) cells[c] = ch;
    if (c + 1 < cells.size()) cells[c + 1].assign(kAmbiguous.count(ch), ' ');
    c += 2;
  }
  return *this;
}

std::string ScreenPicture::row(int row) const {
  std::string line;
  for (const auto& cell : cells_.at(static_cast<std::size_t>(row - 1))) line += cell;
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::vector<std::string> ScreenPicture::rows() const {
  std::vector<std::string> all;
  for (int r = 1; r <= static_cast<int>(cells_.size()); ++r) all.push_back(row(r));
  return all;
}

}  // namespace rumo::testing
