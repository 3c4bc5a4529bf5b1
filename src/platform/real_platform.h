// The platform on a POSIX terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/fd_io.h"
#include "platform/clock.h"
#include "platform/key_reader.h"
#include "platform/output_buffer.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/screen_device.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/text_encoder.h"

namespace rumo {

class RealPlatform final : public Platform, private WriteWatcher {
 public:
  // Takes the locale, the tick rate (a bad one ends the program with status
  // 1 before the terminal is touched), the screen, the signals, the command
  // line and the terminal, and measures how wide the terminal draws each of
  // `probe_characters` (double-byte Shift-JIS characters).
  RealPlatform(int argc, char** argv, std::span<const SjisText> probe_characters);
  ~RealPlatform() override;
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  void bios_set_cursor_mode(std::uint32_t mode) override;
  void bios_locate(std::int32_t row, std::int32_t col) override;
  void bios_write(SjisText text) override;
  void console_clear() override;
  void console_locate(std::int32_t row, std::int32_t col) override;

  void enable_break_checking() override;
  bool poll_key() override;
  std::uint16_t last_key() const override { return last_key_; }
  void get_date(ClockFields& fields) override;
  void get_time(ClockFields& fields) override;
  void write_stdout(SjisText text) override;
  [[noreturn]] void exit_program() override;
  [[noreturn]] void fatal_error(SjisText message) override;

  SjisText command_tail() const override { return command_tail_; }
  void run_command(SjisText command) override;

  void pace_tick() override;

 private:
  void on_interrupt() override;
  void on_failure(int fd, int error) override;

  OutputBuffer& stdout_buffer() { return separate_stdout_ ? *separate_stdout_ : screen_out_; }
  void flush_all();
  // Acts on every recorded signal; true when there was one.
  bool check_signals();
  bool wait_for_turn(std::int64_t deadline_ns);
  void take_terminal();
  // Flushes, writes `bytes` to a screen that is a terminal, and puts the
  // saved settings back.
  void give_back_terminal(std::string_view bytes);
  void suspend();
  [[noreturn]] void end_by_signal(int signo);
  [[noreturn]] void end_by_break();
  void probe_widths(std::span<const SjisText> characters);

  std::uint32_t ticks_per_second_;
  TextEncoder encoder_;
  ScreenDevice screen_;
  OutputBuffer screen_out_;
  std::unique_ptr<OutputBuffer> separate_stdout_;
  SignalHandling signals_;
  std::string command_tail_;
  KeyReader keys_;
  TerminalModes terminal_;
  PacingSchedule pacing_;
  LocalClock clock_;
  bool terminal_taken_ = false;
  bool break_checking_ = false;
  bool ending_ = false;
  // The last pacing step watched the keyboard up to its deadline.
  bool keyboard_watched_ = false;
  std::uint32_t cursor_mode_ = 0;
  std::uint16_t last_key_ = 0;
  int exit_status_ = 0;
};

}  // namespace rumo
