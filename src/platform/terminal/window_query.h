// Asking a terminal the size of its window.
#pragma once

#include "platform/screen/window_size.h"

namespace rumo {

// Rows and columns 0 where the descriptor is no terminal or does not say.
WindowSize window_size(int fd);

}  // namespace rumo
