// The one owner of the terminal: takes it for the scene, hands it to another
// program, and gives it back on every way out. Giving back is one routine,
// safe inside a signal handler, which every way out goes through, a crash
// included; the terminal counts as taken from before the first change made
// to it until after the last step of giving it back, and each step may be
// done twice.
#pragma once

#include <signal.h>

#include <string_view>

#include "platform/screen/output_buffer.h"
#include "platform/terminal/screen_device.h"
#include "platform/terminal/terminal_modes.h"

namespace rumo {

class TerminalOwner {
 public:
  // Saves the settings of the keyboard's and the screen's terminals as
  // found; takes nothing yet. What it writes to take the terminal goes to
  // `screen_output`, ahead of the picture.
  TerminalOwner(const ScreenDevice& screen, int keyboard_fd, OutputBuffer& screen_output);
  ~TerminalOwner();
  TerminalOwner(const TerminalOwner&) = delete;
  TerminalOwner& operator=(const TerminalOwner&) = delete;

  // Raw mode, as TerminalModes::enter_raw makes it with `open_mask`; then,
  // on a terminal screen, autowrap off and, with `hide_cursor`, the cursor
  // hidden. When raw mode is not set, giving back puts back only what was
  // changed.
  RawMode take(bool hide_cursor, const sigset_t& open_mask);
  bool taken() const { return taken_ == kTaken; }
  // `prompt_line`, then the cursor shown and autowrap on, then the saved
  // settings. Does nothing when not taken.
  void give_back(std::string_view prompt_line);
  // Before another program runs: autowrap on and the saved settings; the
  // scene has shown the cursor itself.
  void hand_over();
  // After it has ended: the foreground again where it was this program's
  // and no live group has it.
  void reclaim_foreground() const { modes_.reclaim_foreground(); }

  // For a way out that cannot wait any longer: what the screen terminal has
  // not yet sent is dropped, and what the keyboard terminal holds unread;
  // not on a terminal another group has in the foreground, which is theirs.
  void discard_output() const;
  void discard_input() const;

  // What a crash handler calls: gives back with the prompt below the scene.
  static void give_back_from_handler();

 private:
  enum : sig_atomic_t {
    kNotTaken,
    kChangingSettings,  // from before the first change of the settings
    kTaken,             // the settings and what was written to take it
  };

  // Async-signal-safe: writes `first` and `second` to a terminal screen this
  // program has in the foreground, then puts back the settings.
  void give_back_now(std::string_view first, std::string_view second);

  ScreenDevice screen_;
  int keyboard_fd_;
  OutputBuffer& screen_output_;
  TerminalModes modes_;
  volatile sig_atomic_t taken_ = kNotTaken;
};

}  // namespace rumo
