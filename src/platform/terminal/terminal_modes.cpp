#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/terminal_modes.h"

namespace rumo {
namespace {

void set_settings(int fd, const termios& settings, int when) {
  while (tcsetattr(fd, when, &settings) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool same_terminal(int a, int b) {
  struct stat sa, sb;
  if (!isatty(a) || !isatty(b) || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_rdev == sb.st_rdev;
}

int window_rows(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

void TerminalModes::adopt(int fd, bool screen_only) {
  if (count_ == saved_.size() || !isatty(fd)) return;
  for (const SavedTerminal& s : saved()) {
    if (same_terminal(s.fd, fd)) return;
  }
  SavedTerminal& s = saved_[count_];
  if (tcgetattr(fd, &s.settings) != 0) return;
  s.fd = fd;
  s.was_foreground = tcgetpgrp(fd) == getpgrp();
  s.screen_only = screen_only;
  ++count_;
}

void TerminalModes::enter_raw() const {
  for (const SavedTerminal& s : saved()) {
    termios raw = s.settings;
    cfmakeraw(&raw);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXOFF);
    if (s.screen_only) raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    set_settings(s.fd, raw, TCSANOW);
  }
}

void TerminalModes::restore() const {
  for (const SavedTerminal& s : saved()) set_settings(s.fd, s.settings, s.screen_only ? TCSAFLUSH : TCSANOW);
}

void TerminalModes::reclaim_foreground() const {
  // A background group that sets the foreground group is stopped by SIGTTOU
  // unless it blocks it.
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  for (const SavedTerminal& s : saved()) {
    if (s.was_foreground && tcgetpgrp(s.fd) != getpgrp()) tcsetpgrp(s.fd, getpgrp());
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace rumo
