// A platform for the in-process benchmarks: the program's own text screen,
// on a UTF-8 terminal of 80 x 25 that drew every double-byte character one
// column wide, whose bytes go to a file descriptor with each tick, as the
// program sends them. Faked is only what lies outside the screen: the clock
// advances one 60th of a second per tick, there are no keys, and a run can
// be ended after a set number of ticks.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/screen/text_encoder.h"
#include "platform/screen/text_screen.h"

namespace rumo_bench {

// Thrown by pace_tick when the tick limit is reached.
struct TickLimitReached {};

class ScreenlessPlatform : public rumo::Platform {
 public:
  // The descriptor stays the caller's.
  explicit ScreenlessPlatform(int screen_fd);

  // 0: no limit.
  void end_after_ticks(std::uint64_t ticks) { tick_limit_ = ticks; }
  std::uint64_t ticks() const { return ticks_; }
  // Sends what the screen holds, as each tick does.
  void flush();

  void bios_set_cursor_mode(std::uint32_t mode) override { screen_.set_cursor_mode(mode); }
  void bios_locate(std::int32_t row, std::int32_t col) override { screen_.bios_locate(row, col); }
  void bios_write(rumo::SjisText text) override { screen_.bios_write(text); }
  void console_clear() override { screen_.console_clear(); }
  void console_locate(std::int32_t row, std::int32_t col) override { screen_.console_locate(row, col); }
  void enable_break_checking() override {}
  bool poll_key() override { return false; }
  std::uint16_t last_key() const override { return 0; }
  void get_date(rumo::ClockFields& fields) override;
  void get_time(rumo::ClockFields& fields) override;
  void write_stdout(rumo::SjisText text) override { screen_.write_stdout(text); }
  [[noreturn]] void exit_program() override;
  [[noreturn]] void fatal_error(rumo::SjisText message) override;
  rumo::SjisText command_tail() const override { return {}; }
  void run_command(rumo::SjisText) override {}
  void pace_tick() override;

 private:
  int screen_fd_;
  rumo::TextEncoder encoder_{"UTF-8"};
  rumo::TextScreen screen_{encoder_, true, true};
  std::uint64_t tick_limit_ = 0;
  std::uint64_t ticks_ = 0;
};

}  // namespace rumo_bench
