// The one owner of the terminal: takes it for the scene, hands it to another
// program and takes it back, gives it back for a stop and takes it again, and
// gives it back on every way out. Giving back is one routine, safe inside a
// signal handler, which every way out goes through, a crash included.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/process/fd_io.h"
#include "platform/terminal/screen_device.h"
#include "platform/terminal/terminal_modes.h"

namespace rumo {

class SignalHandling;

class TerminalOwner {
 public:
  // Saves the settings of the keyboard's and the screen's terminals as
  // found; takes nothing yet.
  TerminalOwner(const ScreenDevice& screen, int keyboard_fd, int stdout_fd, WriteWatcher& watcher);
  ~TerminalOwner();
  TerminalOwner(const TerminalOwner&) = delete;
  TerminalOwner& operator=(const TerminalOwner&) = delete;

  // Raw mode and output that never blocks; on a terminal screen, autowrap
  // off and, with `hide_cursor`, the cursor hidden.
  void take(bool hide_cursor);
  bool taken() const { return taken_ != 0; }
  // `prompt_line`, then the cursor shown and autowrap on, then the saved
  // settings and blocking output. Does nothing when not taken.
  void give_back(std::string_view prompt_line);
  // Before another program runs: autowrap on and the saved settings; the
  // scene has shown the cursor itself.
  void hand_over();
  // After it: the foreground again where it was ours, then taken.
  void take_back(bool hide_cursor);
  // Gives the terminal back with `prompt_line`, stops as SIGTSTP does and,
  // once continued, takes it again if it was taken; whether it was.
  bool suspend(std::string_view prompt_line, bool hide_cursor, SignalHandling& signals);
  // Continued after a stop the program never saw: takes the terminal again
  // if it had it; whether it did.
  bool resume(bool hide_cursor);

  // What a crash handler calls: gives back with the prompt below the scene.
  static void give_back_from_handler();

 private:
  struct Output {
    int fd = -1;
    int flags = 0;  // as found
  };
  // Async-signal-safe: writes `first` and `second` to a terminal screen,
  // then puts back the settings and the descriptors' flags.
  void give_back_now(std::string_view first, std::string_view second);

  ScreenDevice screen_;
  WriteWatcher& watcher_;
  TerminalModes modes_;
  std::array<Output, 2> outputs_{};
  std::size_t output_count_ = 0;
  volatile sig_atomic_t taken_ = 0;
};

}  // namespace rumo
