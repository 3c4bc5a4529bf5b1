// The settings of the terminals the program uses: saved once as found, raw
// while the scene owns them, put back on every way out.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <span>

namespace rumo {

struct SavedTerminal {
  int fd = -1;
  termios settings{};
  bool was_foreground = false;  // this process group had the terminal when it was saved
  // The terminal is only the screen, not where keys come from: its signal
  // keys stay on, and what was typed on it and never read is discarded when
  // it is given back.
  bool screen_only = false;
};

// How a try to set a terminal raw went.
enum class RawMode {
  kSet,
  // A handled signal came while the program waited, stopped in the
  // background, for the terminal: it was recorded, and the settings may not
  // all be made yet.
  kInterrupted,
  // The terminal did not take what was asked; `errno` says why, or is 0
  // when it took only some of it.
  kRefused,
};

class TerminalModes {
 public:
  // Saves the settings of `fd` when it is a terminal not saved yet. Saved
  // once: what the program changes later is never taken for what it found.
  void adopt(int fd, bool screen_only);
  std::span<const SavedTerminal> saved() const { return {saved_.data(), count_}; }

  // No line editing, echo or flow control, reads that return at once, and
  // no signal keys but on a screen-only terminal; typed keys are kept, and
  // line ends are turned as the user's settings turn them. Made
  // with SIGTTOU at its default, so that a program in the background stops
  // here until it is brought to the foreground, and with `open_mask` in force
  // meanwhile, so that a handled signal still comes. Read back afterwards.
  // `changed` tells whether any terminal's settings were changed.
  RawMode enter_raw(const sigset_t& open_mask, bool& changed) const;
  // Async-signal-safe, and never waits for output to drain. A terminal
  // another live group has in the foreground keeps the settings that group
  // gave it.
  void restore() const;
  // A terminal of those saved whose foreground group this process group is
  // now; -1 when there is none.
  int foreground_fd() const;
  // Makes this process group the foreground group again of each terminal
  // it was the foreground group of, where the group that has it now is gone,
  // or is `lent_to`, the group of a command this program ran and that has
  // ended: a program that took the terminal and ended leaves it so. Any
  // other live group, such as the shell that put this program in the
  // background, keeps it.
  void reclaim_foreground(pid_t lent_to) const;

 private:
  std::array<SavedTerminal, 2> saved_{};
  std::size_t count_ = 0;
};

// The raw settings made from `found`.
termios raw_settings(const termios& found, bool screen_only);
// Whether `got`, read back, has everything of `wanted` that raw mode changes.
bool took_raw_mode(const termios& wanted, const termios& got);

// Both descriptors are terminals, and the same one, whatever name each was
// opened by.
bool same_terminal(int a, int b);
// Async-signal-safe: another process group has the terminal in the
// foreground, as the shell has while this program is a background job.
bool in_background(int fd);
// Makes `group` the foreground group of `fd`'s terminal, from the
// background too: SIGTTOU, which would stop this program, is blocked.
void set_foreground_group(int fd, pid_t group);

}  // namespace rumo
