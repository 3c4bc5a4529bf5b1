/*
 * Reads the size with one TIOCGWINSZ call, whose failure gives a default WindowSize.
 */
#include "platform/terminal/window_query.h"

#include <sys/ioctl.h>

namespace rumo {

WindowSize window_size(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

}  // namespace rumo
