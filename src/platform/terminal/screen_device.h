// Where the text screen is drawn.
#pragma once

namespace rumo {

struct ScreenDevice {
  int fd = 1;
  bool is_terminal = false;
  bool owned = false;  // opened here, closed by the owner
};

// Standard output when it is a terminal; else the controlling terminal;
// else standard output all the same, so the stream is still recorded.
ScreenDevice open_screen();

// The descriptor was opened for reading too.
bool is_readable(int fd);

}  // namespace rumo
