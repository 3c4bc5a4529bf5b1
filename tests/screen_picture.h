// Builds the rows a terminal emulator shows for texts placed by column, for
// comparing with a captured screen: a character drawn one column wide where
// the scene gives it two is followed by the blank that rumo pads it with.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace rumo::testing {

class ScreenPicture {
 public:
  // A window of `rows` x `cols`, with the scene's (1, 1) at the window's
  // (1 + row_offset, 1 + col_offset).
  explicit ScreenPicture(int rows = 25, int cols = 80, int row_offset = 0, int col_offset = 0);
  // `text` is UTF-8 as the scene means it: every double-byte character two
  // columns wide. What falls outside the window is left out, a double-width
  // character that does not fit whole is left out whole.
  ScreenPicture& put(int row, int col, const std::string& text);
  std::string row(int row) const;  // as captured: trailing blanks removed
  std::vector<std::string> rows() const;

 private:
  std::vector<std::vector<std::string>> cells_;
  int row_offset_;
  int col_offset_;
};

// The lone cycle, the mount's first frame, which stands for a minute at two
// ticks a second.
inline const std::array<std::string, 4> kCycleAlone = {"   _｡｡_  ", "   .┴.  ", "    ■    ", "   /■ﾟ   "};

// The star lines and the strips as the scene is set up.
ScreenPicture launch_scene(ScreenPicture picture = ScreenPicture());
// The scene of the first minute, with the clock pinned, and a four-row frame
// of the figure at its home position.
ScreenPicture scene_with_figure(const std::array<std::string, 4>& figure, ScreenPicture picture = ScreenPicture());

// The scene is showing: its left roadside strip at row 8.
bool scene_is_showing(const std::vector<std::string>& screen);

}  // namespace rumo::testing
