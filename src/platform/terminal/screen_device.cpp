#include "platform/terminal/screen_device.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/terminal/terminal_modes.h"

namespace rumo {
namespace {

// Above the standard descriptors, so that one that was closed at start
// stays closed rather than become the terminal.
constexpr int kFirstFreeDescriptor = 3;

// -1 when `path` cannot be opened.
int open_own(const char* path) {
  if (path == nullptr) return -1;
  int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 && fd < kFirstFreeDescriptor) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
    close(fd);
    fd = moved;
  }
  return fd;
}

}  // namespace

ScreenDevice open_screen() {
  if (isatty(STDOUT_FILENO)) {
    // /dev/tty may be another terminal than standard output's; after su the
    // terminal's own name may refuse the open while /dev/tty opens.
    const char* const names[] = {"/dev/tty", ttyname(STDOUT_FILENO)};
    for (const char* path : names) {
      const int fd = open_own(path);
      if (fd >= 0 && same_terminal(fd, STDOUT_FILENO)) return {fd, true, true};
      if (fd >= 0) close(fd);
    }
    return {STDOUT_FILENO, true, false};
  }
  const int fd = open_own("/dev/tty");
  if (fd >= 0 && isatty(fd)) return {fd, true, true};
  if (fd >= 0) close(fd);
  return {STDOUT_FILENO, false, false};
}

bool is_readable(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace rumo
