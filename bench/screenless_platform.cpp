/*
 * Drives the benchmarks' screen and clock from a tick count: pace_tick sends the frame and counts
 * the tick, and get_time derives the hour from that count, so equal runs see equal times.
 */
#include "screenless_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/process/fd_io.h"
#include "scene/double_byte_characters.h"

namespace rumo_bench {

namespace {
constexpr std::uint64_t kTicksPerSecond = 60;
// The clock starts at noon on Friday, 1 March 2024.
constexpr std::uint64_t kStartSecond = 12 * 3600;
}  // namespace

ScreenlessPlatform::ScreenlessPlatform(int screen_fd)
    : PlatformServices("UTF-8", true, true, ""), screen_fd_(screen_fd) {
  for (rumo::SjisText character : rumo::scene_double_byte_characters()) encoder().set_measured_width(character, 1);
  screen().place_in({rumo::ScreenRecord::kRows, rumo::ScreenRecord::kCols});
}

void ScreenlessPlatform::flush() {
  screen().end_frame();
  rumo::write_fully(screen_fd_, screen().screen_output().pending());
  screen().screen_output().clear();
}

void ScreenlessPlatform::get_date(rumo::ClockFields& fields) {
  fields.year = 2024;
  fields.month = 3;
  fields.day = 1;
  // Days count from Sunday as 1, which makes Friday 6.
  fields.weekday = 6;
}

void ScreenlessPlatform::get_time(rumo::ClockFields& fields) {
  // After 7200 ticks, 43200 + 120 = 43320 seconds, which is 12:02:00. Past midnight the time wraps
  // while the date stays.
  const std::uint64_t second = (kStartSecond + ticks_ / kTicksPerSecond) % (24 * 3600);
  fields.hour = static_cast<std::uint16_t>(second / 3600);
  fields.minute = static_cast<std::uint16_t>(second / 60 % 60);
  fields.second = static_cast<std::uint16_t>(second % 60);
}

void ScreenlessPlatform::end(int status, std::string_view) {
  std::fprintf(stderr, "screenless platform: the scene ended the program with status %d\n", status);
  std::abort();
}

void ScreenlessPlatform::pace_tick() {
  flush();
  // The check stands between the flush and the count: with a limit of 3 the fourth call still
  // sends its frame, then throws with ticks() at 3.
  if (tick_limit_ != 0 && ticks_ >= tick_limit_) throw TickLimitReached{};
  ++ticks_;
}

}  // namespace rumo_bench
