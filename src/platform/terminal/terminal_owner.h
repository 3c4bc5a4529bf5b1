// The one owner of the terminal: takes it for the scene, on the terminal's
// alternate screen, hands it to another program, and gives it back with the
// user's own screen on every way out. Giving back is one routine, safe inside
// a signal handler, which every way out goes through, a crash included; the
// terminal counts as taken from before the first change made to it until
// after the last step of giving it back. Each step is done once: a give-back
// that a crash interrupts is finished by the crash handler from the step
// after the last one done. What undoes the take goes out only where the
// take's own bytes did.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/screen/output_buffer.h"
#include "platform/terminal/screen_device.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/time/clock.h"

namespace rumo {

// How long a crash handler's give-back may wait for a terminal that takes
// no more, in all.
inline constexpr std::int64_t kCrashPatienceNs = 300 * kNsPerMs;

// The steps of giving the terminal back, in their order.
enum class GiveBackStep { kPromptLine, kCursorShown, kUserScreen, kSettings };
// Called after each step, where given: for tests, which plant a crash there.
using GiveBackSeam = void (*)(GiveBackStep done);

class TerminalOwner {
 public:
  // Saves the settings of the keyboard's and the screen's terminals as
  // found; takes nothing yet. What it writes to take the terminal goes to
  // `screen_output`, ahead of the picture. With `pointer_reports`, a take
  // asks the screen for reports of the pointer too, where the keys come
  // from the same terminal; they are undone with the alternate screen, and
  // before another program runs.
  TerminalOwner(const ScreenDevice& screen, int keyboard_fd, OutputBuffer& screen_output, GiveBackSeam seam = nullptr,
                bool pointer_reports = false);
  ~TerminalOwner();
  TerminalOwner(const TerminalOwner&) = delete;
  TerminalOwner& operator=(const TerminalOwner&) = delete;

  // What puts the prompt below the scene, for a way out that knows nothing
  // more, a crash: kept from now on.
  void set_prompt_below_scene(std::string_view bytes);

  // Raw mode, as TerminalModes::enter_raw makes it with `open_mask`; then,
  // on a terminal screen, the alternate screen. When raw mode is not set,
  // giving back puts back only what was changed.
  RawMode take(const sigset_t& open_mask);
  bool taken() const { return taken_ == kTaken; }
  // Async-signal-safe, and done by every way out: `prompt_line`, then the
  // cursor shown, then the user's screen, then the saved settings, each
  // written within `patience_ns` from now in all. Does nothing when not
  // taken.
  void give_back(std::string_view prompt_line, std::int64_t patience_ns);
  // Before another program runs, on the alternate screen: the pointer's
  // reports undone and the saved settings; the scene has shown the cursor
  // itself. Nothing more is written until it has ended.
  void hand_over();
  // Where a take asked for the pointer's reports and the terminal is taken
  // still, in raw mode: undoes them, then sends `then`, within
  // `patience_ns`; whether all of it went out. Once the undoing has, nothing
  // else undoes them until a take asks again.
  bool turn_pointer_off(std::string_view then, std::int64_t patience_ns);
  // The terminal whose foreground this program holds, to lend to another
  // program's group; -1 when it holds none.
  int foreground_fd() const { return modes_.foreground_fd(); }
  // It has ended: the foreground again where it was this program's and no
  // other live group than `lent_to`, the ended program's, has it; a way out
  // now switches back to the user's screen, whether or not the terminal is
  // taken again.
  void handed_back(pid_t lent_to);
  // It has stopped, or stops with this program: the foreground back as
  // handed_back() takes it, and the user's screen within `patience_ns`, for
  // the shell that gets the terminal when this program's job stops.
  void take_back_for_stop(pid_t lent_to, std::int64_t patience_ns);
  // Continued: the alternate screen again where take_back_for_stop() gave
  // the user's back, for the program that goes on with the terminal.
  void lend_again(std::int64_t patience_ns);

  // For a way out that cannot wait any longer: what the screen terminal has
  // not yet sent is dropped; not on a terminal another group has in the
  // foreground, which is theirs.
  void discard_output() const;

  // What a crash handler calls: gives back with the prompt below the scene,
  // after handed_back(`ended`) where a program lent the terminal has ended.
  static void give_back_from_handler(pid_t ended);

 private:
  enum : sig_atomic_t {
    kNotTaken,
    kChangingSettings,  // from before the first change of the settings
    kTaken,             // the settings and what was written to take it
  };
  enum : sig_atomic_t {
    kUserScreen,
    kSwitching,     // the switch to the alternate screen waits in the output, or was dropped unsent
    kOwnScreen,     // the alternate screen, this program's to leave
    kOthersScreen,  // the alternate screen, while another program has it
  };

  // The take's switch has gone out: what undoes it may go out too.
  bool switched() const;
  std::string_view stored_prompt() const {
    return {prompt_below_scene_.data(), static_cast<std::size_t>(prompt_size_)};
  }
  // Async-signal-safe: writes `bytes` to the screen terminal by `until_ns`,
  // dropping what it holds unsent if that is what keeps them out; whether
  // all of them went.
  bool send_now(std::string_view bytes, std::int64_t until_ns) const;
  // Async-signal-safe: `step` done, unless an earlier give-back did it.
  template <typename Action>
  void step(GiveBackStep step, Action action);

  ScreenDevice screen_;
  OutputBuffer& screen_output_;
  GiveBackSeam seam_;
  bool pointer_reports_;
  TerminalModes modes_;
  std::array<char, 48> prompt_below_scene_{};
  volatile sig_atomic_t prompt_size_ = 0;
  volatile sig_atomic_t taken_ = kNotTaken;
  volatile sig_atomic_t screen_shown_ = kUserScreen;
  // How many steps of the give-back under way are done.
  volatile sig_atomic_t steps_done_ = 0;
  // A take asked for the pointer's reports, and nothing has undone them
  // since.
  volatile sig_atomic_t pointer_asked_ = false;
  // take_back_for_stop() switched to the user's screen.
  bool given_back_for_stop_ = false;
};

}  // namespace rumo
