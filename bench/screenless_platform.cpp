#include "screenless_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/process/fd_io.h"
#include "platform/screen/escape_sequences.h"
#include "scene/double_byte_characters.h"

namespace rumo_bench {

namespace {
constexpr std::uint64_t kTicksPerSecond = 60;
// The clock starts at noon on Friday, 1 March 2024.
constexpr std::uint64_t kStartSecond = 12 * 3600;
}  // namespace

ScreenlessPlatform::ScreenlessPlatform(int screen_fd) : screen_fd_(screen_fd), out_(std::make_unique<rumo::OutputBuffer>()) {
  for (rumo::SjisText character : rumo::scene_double_byte_characters()) encoder_.set_measured_width(character, 1);
}

void ScreenlessPlatform::bios_set_cursor_mode(std::uint32_t mode) {
  out_->append(mode == 1 ? rumo::kHideCursor : rumo::kShowCursor);
}

void ScreenlessPlatform::bios_locate(std::int32_t row, std::int32_t col) {
  out_->append(rumo::CursorPosition(row, col).bytes());
}

void ScreenlessPlatform::bios_write(rumo::SjisText text) { encoder_.append(text, *out_); }

void ScreenlessPlatform::console_clear() { out_->append(rumo::kClearScreen); }

void ScreenlessPlatform::console_locate(std::int32_t row, std::int32_t col) {
  out_->append(rumo::CursorPosition(row, col).bytes());
}

void ScreenlessPlatform::flush() {
  rumo::write_fully(screen_fd_, out_->pending());
  out_->clear();
}

void ScreenlessPlatform::get_date(rumo::ClockFields& fields) {
  fields.year = 2024;
  fields.month = 3;
  fields.day = 1;
  fields.weekday = 6;
}

void ScreenlessPlatform::get_time(rumo::ClockFields& fields) {
  const std::uint64_t second = (kStartSecond + ticks_ / kTicksPerSecond) % (24 * 3600);
  fields.hour = static_cast<std::uint16_t>(second / 3600);
  fields.minute = static_cast<std::uint16_t>(second / 60 % 60);
  fields.second = static_cast<std::uint16_t>(second % 60);
}

void ScreenlessPlatform::write_stdout(rumo::SjisText text) { out_->append(text); }

void ScreenlessPlatform::exit_program() {
  std::fputs("screenless platform: the scene ended the program\n", stderr);
  std::abort();
}

void ScreenlessPlatform::fatal_error(rumo::SjisText) {
  std::fputs("screenless platform: fatal error\n", stderr);
  std::abort();
}

void ScreenlessPlatform::pace_tick() {
  if (tick_limit_ != 0 && ticks_ >= tick_limit_) throw TickLimitReached{};
  ++ticks_;
}

}  // namespace rumo_bench
