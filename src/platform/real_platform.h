// The platform on a POSIX terminal: the scene's interface over the text
// screen, the keyboard, the clock, the one owner of the terminal and the
// signals. Every wait reports what ended it, and this is the one place that
// acts on that: on a signal, a hang-up or a failure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/commands/running_command.h"
#include "platform/keys/key_input.h"
#include "platform/platform_services.h"
#include "platform/process/fd_io.h"
#include "platform/process/signals.h"
#include "platform/process/waiter.h"
#include "platform/screen/repair_schedule.h"
#include "platform/screen/text_encoder.h"
#include "platform/screen/text_screen.h"
#include "platform/startup/start_up.h"
#include "platform/terminal/terminal_owner.h"
#include "platform/terminal/window_query.h"
#include "platform/time/clock.h"
#include "platform/time/tick_pace.h"
#include "platform/time/way_out_deadline.h"

namespace rumo {

class RealPlatform final : public PlatformServices {
 public:
  // Takes the signals and the terminal, and measures how wide the terminal
  // draws each of `probe_characters` (double-byte Shift-JIS characters).
  RealPlatform(const StartUp& start, Clock& clock, std::span<const SjisText> probe_characters);
  ~RealPlatform() override;

  void get_date(ClockFields& fields) override { pace_.local_clock().read_date(fields); }
  void get_time(ClockFields& fields) override { pace_.local_clock().read_time(fields); }
  void pace_tick() override;

 private:
  // The ports.
  KeyLook look_for_key(bool break_checking) override;
  void turn_break_checking_on() override { signals_.enable_break_checking(); }
  const char* interpreter() override;
  void run_interpreter(const char* interpreter, SjisText command) override;
  [[noreturn]] void end(int status, std::string_view explanation) override;

  // Acts on every recorded signal: `ending_only` leaves a stop, a continue
  // and a resize for later.
  void act_on_signals(bool ending_only = false);
  // Acts on what ended a wait of the keys other than bytes or its deadline;
  // with `ending_only`, only a signal that ends the program is acted on.
  void act_on(WaitResult result, const KeyInput& input, bool ending_only = false);
  // Until the deadline, bytes or a restart of the pace; the time then.
  std::int64_t wait_for_keys(std::int64_t deadline_ns);
  void end_frame();
  // Ends the frame and sends what was drawn, standard output's part first,
  // until the deadline; false when some is left. Then, but on the way out,
  // acts on the signals that came meanwhile.
  bool send_drawn(std::int64_t deadline_ns = kNoDeadline);
  // The same, of a frame already ended.
  bool send_frame(std::int64_t deadline_ns = kNoDeadline);
  bool send(DescriptorWriter& writer, OutputBuffer& out, std::int64_t deadline_ns);
  void take_terminal();
  void suspend();
  void resume();
  void repaint();
  // In the middle of the window as it is now.
  void place_picture();
  // On a terminal that is not this program's controlling terminal, no
  // SIGWINCH tells of a resize: looked for before what a tick drew goes out.
  // A resize found ends that frame again, with all of the picture.
  void follow_unsignalled_resize();
  void wait_for_command(RunningCommand& command);
  void measure_widths(std::span<const SjisText> characters, int keyboard_fd);

  // The way out: what was drawn sent, or dropped, the width probe's late
  // answers and the pointer's last reports read and dropped, then the
  // terminal given back, all by the way out's deadline. Every way out goes
  // through it.
  void give_back_on_the_way_out();
  void drop_late_answers();
  [[noreturn]] void end_by_signal(int signo);
  // Ends with status 1 and a line on standard error: "rumo: `what`", with
  // the text of `error` unless it is 0.
  [[noreturn]] void fail(std::string_view what, int error);

  Clock& clock_;
  ScreenDevice device_;
  bool process_descriptors_;
  SignalHandling signals_;
  Waiter waiter_;
  KeyInput keys_;
  // The screen is this program's controlling terminal, whose resizes
  // SIGWINCH tells of.
  bool resizes_signalled_;
  WindowSize window_;
  DescriptorWriter screen_writer_;
  DescriptorWriter stdout_writer_;
  TerminalOwner terminal_;
  TickPace pace_;
  RepairSchedule repairs_;
  RunningCommand* command_ = nullptr;  // while one runs
  // When a wait last looked at the keys.
  std::int64_t last_look_ns_ = 0;
  WayOutDeadline way_out_;
  // The way out has sent what was drawn, or has given up on it.
  bool sent_on_the_way_out_ = false;
};

}  // namespace rumo
