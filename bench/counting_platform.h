// A platform that draws nothing: it adds up the bytes the screen operations
// require on a UTF-8 terminal, keeps a clock that advances one 60th of a
// second per tick, has no keys, and ends a run after a set number of ticks.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace rumo_bench {

// Thrown by pace_tick when the tick limit is reached.
struct TickLimitReached {};

class CountingPlatform : public rumo::Platform {
 public:
  // encoded_size gives the bytes a bios_write of the text puts on the terminal.
  explicit CountingPlatform(std::function<std::size_t(rumo::SjisText)> encoded_size);

  // 0: no limit.
  void end_after_ticks(std::uint64_t ticks) { tick_limit_ = ticks; }
  std::uint64_t ticks() const { return ticks_; }
  std::uint64_t required_bytes() const { return required_bytes_; }

  void bios_set_cursor_mode(std::uint32_t mode) override;
  void bios_locate(std::int32_t row, std::int32_t col) override;
  void bios_write(rumo::SjisText text) override;
  void console_clear() override;
  void console_locate(std::int32_t row, std::int32_t col) override;
  void enable_break_checking() override {}
  bool poll_key() override { return false; }
  std::uint16_t last_key() const override { return 0; }
  void get_date(rumo::ClockFields& fields) override;
  void get_time(rumo::ClockFields& fields) override;
  void write_stdout(rumo::SjisText text) override;
  [[noreturn]] void exit_program() override;
  [[noreturn]] void fatal_error(rumo::SjisText message) override;
  rumo::SjisText command_tail() const override { return {}; }
  void run_command(rumo::SjisText) override {}
  void pace_tick() override;

 private:
  std::function<std::size_t(rumo::SjisText)> encoded_size_;
  std::uint64_t tick_limit_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t required_bytes_ = 0;
};

}  // namespace rumo_bench
