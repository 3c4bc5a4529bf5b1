// For tests: a terminal that interprets what the platform writes to it, as
// far as the scene's drawing goes: cursor positions (clamped to the window,
// as terminals do), clearing, line ends, and UTF-8 text in cells, a
// character of the C library's width two covering two. Other sequences are
// read and ignored; nothing wraps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rumo {

class TerminalModel {
 public:
  TerminalModel(int rows, int cols);

  void write(std::string_view bytes);
  // A row, 1-based, its cells' characters joined: a character two cells
  // wide is followed by nothing for its second cell; trailing blanks kept.
  std::string row(int row) const;
  // Every row, with its trailing blanks removed.
  std::vector<std::string> rows() const;

 private:
  void clear();
  void put(std::string_view character);

  int rows_;
  int cols_;
  std::vector<std::vector<std::string>> cells_;
  int row_ = 1;
  int col_ = 1;
};

}  // namespace rumo
