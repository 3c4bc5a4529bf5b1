#include <fcntl.h>
#include <unistd.h>

#include "platform/terminal/screen_device.h"

namespace rumo {
namespace {

// Above the standard descriptors, so that one that was closed at start
// stays closed rather than become the terminal.
constexpr int kFirstFreeDescriptor = 3;

}  // namespace

ScreenDevice open_screen() {
  if (isatty(STDOUT_FILENO)) return {STDOUT_FILENO, true, false};
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && fd < kFirstFreeDescriptor) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
    close(fd);
    fd = moved;
  }
  if (fd >= 0) {
    if (isatty(fd)) return {fd, true, true};
    close(fd);
  }
  return {STDOUT_FILENO, false, false};
}

bool is_readable(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace rumo
