#include "platform/terminal/terminal_modes.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rumo {
namespace {

// What raw mode changes, and so what must read back as asked.
constexpr tcflag_t kRawInputFlags = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF;
constexpr tcflag_t kRawOutputFlags = OPOST;
constexpr tcflag_t kRawLocalFlags = ECHO | ECHONL | ICANON | ISIG | IEXTEN;
// How the terminal turns line ends as they come in, kept as found: a line
// typed ahead, left for the program that reads the terminal next, then ends
// as that program's reader expects.
constexpr tcflag_t kLineEndFlags = INLCR | IGNCR | ICRNL;

// The device behind a terminal descriptor: one opened as /dev/tty reports
// its own device number in st_rdev, but the kernel tells the real one.
bool device_of(int fd, unsigned int& device) { return ioctl(fd, TIOCGDEV, &device) == 0; }

sigset_t only_sigttou() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  return set;
}

// A handled signal waits to be let in.
bool handled_signal_pending(const sigset_t& open_mask) {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int signo = 1; signo < NSIG; ++signo) {
    if (sigismember(&pending, signo) == 1 && sigismember(&open_mask, signo) == 0) return true;
  }
  return false;
}

}  // namespace

termios raw_settings(const termios& found, bool screen_only) {
  termios raw = found;
  cfmakeraw(&raw);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXOFF);
  raw.c_iflag |= found.c_iflag & kLineEndFlags;
  if (screen_only) raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool took_raw_mode(const termios& wanted, const termios& got) {
  return (got.c_iflag & kRawInputFlags) == (wanted.c_iflag & kRawInputFlags) &&
         (got.c_oflag & kRawOutputFlags) == (wanted.c_oflag & kRawOutputFlags) &&
         (got.c_lflag & kRawLocalFlags) == (wanted.c_lflag & kRawLocalFlags) && got.c_cc[VMIN] == wanted.c_cc[VMIN] &&
         got.c_cc[VTIME] == wanted.c_cc[VTIME];
}

bool same_terminal(int a, int b) {
  if (!isatty(a) || !isatty(b)) return false;
  unsigned int da = 0, db = 0;
  if (device_of(a, da) && device_of(b, db)) return da == db;
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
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

bool in_background(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground > 0 && foreground != getpgrp();
}

RawMode TerminalModes::enter_raw(const sigset_t& open_mask, bool& changed) const {
  changed = false;
  for (const SavedTerminal& s : saved()) {
    const termios raw = raw_settings(s.settings, s.screen_only);
    // One that is already here would be let in only after a stop for the
    // terminal, which it may be meant to end.
    if (handled_signal_pending(open_mask)) return RawMode::kInterrupted;
    // At its default even where it was inherited ignored or blocked, as a
    // shell that starts a job from a prompt leaves it.
    struct sigaction stop = {}, inherited = {};
    stop.sa_handler = SIG_DFL;
    sigaction(SIGTTOU, &stop, &inherited);
    sigset_t during = open_mask, blocked;
    sigdelset(&during, SIGTTOU);
    sigprocmask(SIG_SETMASK, &during, &blocked);
    const int result = tcsetattr(s.fd, TCSANOW, &raw);
    const int error = errno;
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    sigaction(SIGTTOU, &inherited, nullptr);
    if (result != 0) {
      errno = error;
      return error == EINTR ? RawMode::kInterrupted : RawMode::kRefused;
    }
    changed = true;
    termios now{};
    if (tcgetattr(s.fd, &now) != 0) return RawMode::kRefused;
    if (!took_raw_mode(raw, now)) {
      errno = 0;
      return RawMode::kRefused;
    }
  }
  return RawMode::kSet;
}

void TerminalModes::restore() const {
  // Giving back must not stop the program, even in the background.
  const sigset_t ttou = only_sigttou();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  for (const SavedTerminal& s : saved()) {
    if (in_background(s.fd)) continue;
    if (s.screen_only) tcflush(s.fd, TCIFLUSH);
    while (tcsetattr(s.fd, TCSANOW, &s.settings) != 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int TerminalModes::foreground_fd() const {
  for (const SavedTerminal& s : saved()) {
    if (tcgetpgrp(s.fd) == getpgrp()) return s.fd;
  }
  return -1;
}

void TerminalModes::reclaim_foreground(pid_t lent_to) const {
  for (const SavedTerminal& s : saved()) {
    if (!s.was_foreground) continue;
    const pid_t holder = tcgetpgrp(s.fd);
    if (holder <= 0 || holder == getpgrp()) continue;
    const bool gone = kill(-holder, 0) != 0 && errno == ESRCH;
    if (gone || holder == lent_to) set_foreground_group(s.fd, getpgrp());
  }
}

void set_foreground_group(int fd, pid_t group) {
  const sigset_t ttou = only_sigttou();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(fd, group);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace rumo
