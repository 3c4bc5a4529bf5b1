// The platform on a POSIX terminal: the scene's interface over the text
// screen, the keyboard, the clock, the one owner of the terminal and the
// signals, and the one wait that acts on what a signal asks for.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/time/clock.h"
#include "platform/process/fd_io.h"
#include "platform/keys/key_input.h"
#include "platform/time/pacing.h"
#include "platform/platform.h"
#include "platform/process/signals.h"
#include "platform/process/start_up.h"
#include "platform/terminal/terminal_owner.h"
#include "platform/screen/text_encoder.h"
#include "platform/screen/text_screen.h"
#include "platform/process/waiter.h"

namespace rumo {

class RealPlatform final : public Platform, private Waits, private WriteWatcher {
 public:
  // Takes the signals and the terminal, and measures how wide the terminal
  // draws each of `probe_characters` (double-byte Shift-JIS characters).
  RealPlatform(const StartUp& start, Clock& clock, std::span<const SjisText> probe_characters);
  ~RealPlatform() override;
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  void bios_set_cursor_mode(std::uint32_t mode) override { screen_.set_cursor_mode(mode); }
  void bios_locate(std::int32_t row, std::int32_t col) override { screen_.bios_locate(row, col); }
  void bios_write(SjisText text) override { screen_.bios_write(text); }
  void console_clear() override { screen_.console_clear(); }
  void console_locate(std::int32_t row, std::int32_t col) override { screen_.console_locate(row, col); }

  void enable_break_checking() override;
  bool poll_key() override;
  std::uint16_t last_key() const override { return last_key_; }
  void get_date(ClockFields& fields) override { local_clock_.read_date(fields); }
  void get_time(ClockFields& fields) override { local_clock_.read_time(fields); }
  void write_stdout(SjisText text) override { screen_.write_stdout(text); }
  [[noreturn]] void exit_program() override;
  [[noreturn]] void fatal_error(SjisText message) override;

  SjisText command_tail() const override { return command_tail_; }
  void run_command(SjisText command) override;

  void pace_tick() override;

 private:
  WaitResult wait_for(int fd, short events, std::int64_t deadline_ns) override;
  void wait_writable(int fd) override;
  void on_failure(int fd, int error) override;

  // Every wait of the platform, and the one place that acts on the signals
  // it took: `ending_only` leaves a stop, a continue and a resize for later.
  WaitResult wait(int fd, short events, std::int64_t deadline_ns, bool ending_only);
  void suspend();
  void resume();
  void measure_widths(std::span<const SjisText> characters);
  // What was drawn sent, then the terminal given back: every way out.
  void give_back_on_the_way_out();
  [[noreturn]] void end(int status);
  [[noreturn]] void end_by_signal(int signo);
  [[noreturn]] void end_by_break();

  Clock& clock_;
  ScreenDevice device_;
  int keyboard_fd_;
  std::string command_tail_;
  TextEncoder encoder_;
  TextScreen screen_;
  SignalHandling signals_;
  Waiter waiter_;
  KeyInput keys_;
  TerminalOwner terminal_;
  PacingSchedule pacing_;
  LocalClock local_clock_;
  bool break_checking_ = false;
  bool ending_ = false;
  std::uint16_t last_key_ = 0;
  int exit_status_ = 0;
};

}  // namespace rumo
