// The settings of the terminals the program uses: saved as found, raw while
// the scene owns them, put back on every way out.
#pragma once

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

class TerminalModes {
 public:
  // Saves the settings of `fd` when it is a terminal not saved yet.
  void adopt(int fd, bool screen_only);
  std::span<const SavedTerminal> saved() const { return {saved_.data(), count_}; }

  // No line editing, echo or flow control, reads that return at once, and
  // no signal keys but on a screen-only terminal; typed keys are kept.
  void enter_raw() const;
  // Async-signal-safe.
  void restore() const;
  // Makes this process group the foreground group again of each terminal
  // it was the foreground group of.
  void reclaim_foreground() const;

 private:
  std::array<SavedTerminal, 2> saved_{};
  std::size_t count_ = 0;
};

// Both descriptors are the same terminal device.
bool same_terminal(int a, int b);
// The rows of the terminal's window; 0 when it does not say.
int window_rows(int fd);

}  // namespace rumo
