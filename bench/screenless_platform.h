// A platform for the in-process benchmarks: the program's own services and
// text screen, on a UTF-8 terminal of 80 x 25 that drew every double-byte
// character one column wide, whose bytes go to a file descriptor with each
// tick, as the program sends them. Faked are only the ports: the clock
// advances one 60th of a second per tick, there are no keys, no command
// runs, and a run can be ended after a set number of ticks; the end aborts,
// as nothing in a benchmark ends the scene.
#pragma once

#include <cstdint>

#include "platform/platform_services.h"

namespace rumo_bench {

// Thrown by pace_tick when the tick limit is reached.
struct TickLimitReached {};

class ScreenlessPlatform final : public rumo::PlatformServices {
 public:
  // The descriptor stays the caller's.
  explicit ScreenlessPlatform(int screen_fd);

  // 0: no limit.
  void end_after_ticks(std::uint64_t ticks) { tick_limit_ = ticks; }
  std::uint64_t ticks() const { return ticks_; }
  // Sends what the screen holds, as each tick does.
  void flush();

  void get_date(rumo::ClockFields& fields) override;
  void get_time(rumo::ClockFields& fields) override;
  void pace_tick() override;

 private:
  KeyLook look_for_key(bool) override { return {}; }
  void turn_break_checking_on() override {}
  const char* interpreter() override { return nullptr; }
  void run_interpreter(const char*, rumo::SjisText) override {}
  [[noreturn]] void end(int status, std::string_view explanation) override;

  int screen_fd_;
  std::uint64_t tick_limit_ = 0;
  std::uint64_t ticks_ = 0;
};

}  // namespace rumo_bench
