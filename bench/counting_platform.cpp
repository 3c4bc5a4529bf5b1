/*
 * Stands in for a terminal by adding up what each screen operation would send, without sending it.
 * Time comes only from pace_tick, so get_time gives the same answers in every run with the same
 * ticks. The run is ended by an exception from pace_tick, which the caller has to catch; leaving
 * through exit_program or fatal_error aborts instead.
 */
#include "counting_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/escape_sequences.h"

namespace rumo_bench {

namespace {
constexpr std::uint64_t kTicksPerSecond = 60;
// The simulated clock starts at 2024-03-01 (a Friday) 12:00:00.
constexpr std::uint64_t kStartSecond = 12 * 3600;
}  // namespace

CountingPlatform::CountingPlatform(std::function<std::size_t(rumo::SjisText)> encoded_size)
    : encoded_size_(std::move(encoded_size)) {}

void CountingPlatform::bios_set_cursor_mode(std::uint32_t mode) {
  required_bytes_ += (mode == 1 ? rumo::kHideCursor : rumo::kShowCursor).size();
}

void CountingPlatform::bios_locate(std::int32_t row, std::int32_t col) {
  required_bytes_ += rumo::CursorPosition(row, col).bytes().size();
}

void CountingPlatform::bios_write(rumo::SjisText text) { required_bytes_ += encoded_size_(text); }

void CountingPlatform::console_clear() { required_bytes_ += rumo::kClearScreen.size(); }

void CountingPlatform::console_locate(std::int32_t row, std::int32_t col) {
  required_bytes_ += rumo::CursorPosition(row, col).bytes().size();
}

void CountingPlatform::get_date(rumo::ClockFields& fields) {
  fields.year = 2024;
  fields.month = 3;
  fields.day = 1;
  fields.weekday = 6;
}

void CountingPlatform::get_time(rumo::ClockFields& fields) {
  // Tick 90 gives 43200 + 90 / 60 = 43201, which is 12:00:01. The remainder wraps the clock at
  // midnight, while get_date stays on the same day.
  const std::uint64_t second = (kStartSecond + ticks_ / kTicksPerSecond) % (24 * 3600);
  fields.hour = static_cast<std::uint16_t>(second / 3600);
  fields.minute = static_cast<std::uint16_t>(second / 60 % 60);
  fields.second = static_cast<std::uint16_t>(second % 60);
}

// Counts the bytes of the text as they are, without the encoded_size_ that bios_write applies.
void CountingPlatform::write_stdout(rumo::SjisText text) { required_bytes_ += text.size(); }

void CountingPlatform::exit_program() {
  std::fputs("counting platform: the scene ended the program\n", stderr);
  std::abort();
}

void CountingPlatform::fatal_error(rumo::SjisText) {
  std::fputs("counting platform: fatal error\n", stderr);
  std::abort();
}

void CountingPlatform::pace_tick() {
  // The check comes before the count: with a limit of 3, three calls return and the fourth throws,
  // leaving ticks_ at 3. The limit is held against the total since construction, so a later run
  // needs a higher one.
  if (tick_limit_ != 0 && ticks_ >= tick_limit_) throw TickLimitReached{};
  ++ticks_;
}

}  // namespace rumo_bench
