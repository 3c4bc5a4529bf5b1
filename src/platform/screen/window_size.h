// The size of a terminal's window, as the screen places the picture in it.
#pragma once

namespace rumo {

struct WindowSize {
  int rows = 0;  // 0: the terminal does not say
  int cols = 0;
};

}  // namespace rumo
