// Builds the rows a terminal emulator shows for texts placed by column, for
// comparing with a captured screen: a character drawn one column wide where
// the scene gives it two is followed by the blank that rumo pads it with.
#pragma once

#include <string>
#include <vector>

namespace rumo::testing {

class ScreenPicture {
 public:
  explicit ScreenPicture(int rows = 25, int cols = 80);
  // `text` is UTF-8 as the scene means it: every double-byte character two
  // columns wide.
  ScreenPicture& put(int row, int col, const std::string& text);
  std::string row(int row) const;  // as captured: trailing blanks removed
  std::vector<std::string> rows() const;

 private:
  std::vector<std::vector<std::string>> cells_;
};

}  // namespace rumo::testing
