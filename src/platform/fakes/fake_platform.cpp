/*
 * Drawing and output calls go on to PlatformServices and leave an entry in log_, while dates, keys
 * and commands are answered from what a test scripted. ticks_ drives both the clock and the keys,
 * and only pace_tick moves it. Drawing gathers in the screen until send moves it to sent_, which
 * happens in a tick, when a command runs and at the end.
 */
#include "platform/fakes/fake_platform.h"

#include "platform/screen/screen_update.h"

namespace rumo {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

FakePlatform::FakePlatform(bool on_a_terminal) : PlatformServices("UTF-8", on_a_terminal, true, "") {
  // Ignores the tick, so date and time stand still until a test sets a clock of its own.
  clock = [](std::uint64_t) {
    return ClockFields{.year = 1995, .month = 4, .day = 7, .weekday = 6, .hour = 9, .minute = 5, .second = 0};
  };
}

std::string FakePlatform::bytes_at(int row, int col, int count) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return {};
  // A negative count or one past the row's end becomes what is left of the row: from column kCols,
  // a count of 4 gives 1 byte.
  if (count < 0 || col - 1 + count > kCols) count = kCols - (col - 1);
  return std::string(record().row(row).substr(col - 1, count));
}

std::string FakePlatform::text_at(int row, int col, int count) const {
  const std::string bytes = bytes_at(row, col, count);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::string_view rest = std::string_view(bytes).substr(i);
    if (begins_double_byte(rest)) {
      text += renderer_.glyph(rest.substr(0, 2));
      // Steps over the trail byte, which would otherwise be judged as a character of its own.
      ++i;
    } else if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) {
      text += renderer_.glyph(rest.substr(0, 1));
    } else {
      text += kReplacement;
    }
  }
  return text;
}

std::string FakePlatform::screen_text() const {
  std::string screen;
  for (int row = 1; row <= kRows; ++row) {
    std::string line = text_at(row, 1);
    // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    screen += line;
    screen += '\n';
  }
  return screen;
}

void FakePlatform::bios_set_cursor_mode(std::uint32_t mode) {
  PlatformServices::bios_set_cursor_mode(mode);
  log_.push_back({.op = Op::kSetCursorMode, .value = mode});
}

void FakePlatform::bios_locate(std::int32_t row, std::int32_t col) {
  PlatformServices::bios_locate(row, col);
  log_.push_back({Op::kBiosLocate, row, col});
}

void FakePlatform::bios_write(SjisText text) {
  // Logged before the write, which moves the cursor: the entry must hold the cell the text begins
  // at.
  log_.push_back({Op::kBiosWrite, cursor_row(), cursor_col(), std::string(text)});
  PlatformServices::bios_write(text);
}

void FakePlatform::console_clear() {
  PlatformServices::console_clear();
  log_.push_back({Op::kConsoleClear});
}

void FakePlatform::console_locate(std::int32_t row, std::int32_t col) {
  PlatformServices::console_locate(row, col);
  log_.push_back({Op::kConsoleLocate, row, col});
}

void FakePlatform::enable_break_checking() {
  PlatformServices::enable_break_checking();
  log_.push_back({Op::kEnableBreakChecking});
}

PlatformServices::KeyLook FakePlatform::look_for_key(bool) {
  KeyLook look;
  // Only the front key is looked at, and one look takes one key at most. A key scripted behind a
  // later one waits for it, even when its own tick has passed.
  if (!keys_.empty() && keys_.front().tick <= ticks_) {
    look = keys_.front().look;
    keys_.pop_front();
  }
  log_.push_back({.op = Op::kPollKey, .value = look.code});
  return look;
}

// Fills the date fields only and leaves the time as it was; get_time does the reverse.
void FakePlatform::get_date(ClockFields& fields) {
  const ClockFields now = clock(ticks_);
  fields.year = now.year;
  fields.month = now.month;
  fields.day = now.day;
  fields.weekday = now.weekday;
  log_.push_back({Op::kGetDate});
}

void FakePlatform::get_time(ClockFields& fields) {
  const ClockFields now = clock(ticks_);
  fields.hour = now.hour;
  fields.minute = now.minute;
  fields.second = now.second;
  log_.push_back({Op::kGetTime});
}

void FakePlatform::write_stdout(SjisText text) {
  stdout_ += text;
  PlatformServices::write_stdout(text);
  log_.push_back({Op::kWriteStdout, 0, 0, std::string(text)});
}

std::string repaint_of(const ScreenRecord& record, WindowSize window, TextEncoder& encoder) {
  ScreenRecord copy = record;
  ScreenUpdate fresh;
  fresh.forget(copy);
  OutputBuffer out;
  fresh.append(copy, PicturePlacement(window), encoder, out);
  return std::string(out.pending());
}

std::string FakePlatform::repainted() { return repaint_of(record(), window_, encoder()); }

void FakePlatform::send() {
  // The frame has to be ended before its bytes are collected; clearing them afterwards keeps the
  // next send from adding them twice.
  screen().end_frame();
  sent_ += screen().screen_output().pending();
  screen().screen_output().clear();
}

void FakePlatform::end(int status, std::string_view) {
  send();
  sent_ += screen().last_words();
  log_.push_back({.op = Op::kExit, .value = static_cast<std::uint32_t>(status)});
  throw Exit{status};
}

void FakePlatform::run_command(SjisText command) {
  // Logged first because the call may not return: without an interpreter it ends in Exit.
  log_.push_back({Op::kRunCommand, 0, 0, std::string(command)});
  PlatformServices::run_command(command);
}

const char* FakePlatform::interpreter() { return comspec_missing_ ? nullptr : "/bin/sh"; }

void FakePlatform::run_interpreter(const char*, SjisText command) {
  // Sent first, so that on_run finds in sent() all that was drawn before the command.
  send();
  commands_.emplace_back(command);
  if (on_run) on_run(*this, commands_.back());
}

void FakePlatform::pace_tick() {
  if (repairs_.tick_ended()) screen().repair_with_next_change();
  send();
  if (on_tick) on_tick(*this);
  // Tested after the send and on_tick, so the last picture is still seen. With stop_after(3),
  // three calls count up to 3 and the fourth throws, leaving ticks_ at 3 and no kTick entry for
  // itself.
  if (ticks_ >= tick_limit_) throw TickLimit{};
  ++ticks_;
  log_.push_back({Op::kTick});
}

}  // namespace rumo
