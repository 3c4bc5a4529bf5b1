// The size of a terminal's window.
#pragma once

namespace rumo {

struct WindowSize {
  int rows = 0;  // 0: the terminal does not say
  int cols = 0;
};

WindowSize window_size(int fd);

}  // namespace rumo
