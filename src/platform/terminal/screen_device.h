// Where the text screen is drawn.
#pragma once

namespace rumo {

struct ScreenDevice {
  int fd = 1;
  bool is_terminal = false;
  // An open file description of the program's own, opened here and closed
  // by the owner: the only one it sets non-blocking. Any other is shared
  // with the shell and the rest of its job, and keeps its flags.
  bool owned = false;
};

// The terminal of standard output, through a description of the program's
// own where one can be had; else the controlling terminal; else standard
// output all the same, so that the stream is still recorded.
ScreenDevice open_screen();

// The descriptor was opened for reading too.
bool is_readable(int fd);

}  // namespace rumo
