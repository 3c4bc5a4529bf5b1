// The services the scene stands on: the text screen, the keyboard, the clock,
// standard output, the exit, the command line and running a command.
#pragma once

#include <cstdint>
#include <string_view>

namespace rumo {

// Exact Shift-JIS bytes. One byte is one screen column: a double-byte
// character covers two columns, a single-byte one (half-width katakana
// included) one.
using SjisText = std::string_view;

// The key code of the escape key, and of the keys the key poll reports as
// escape: DEL and the extended keys.
inline constexpr std::uint16_t kEscapeKey = 27;

// The cursor mode of the running animation, which hides the cursor, and the
// one the screen is handed over in, which shows it.
inline constexpr std::uint32_t kAnimationCursorMode = 1;
inline constexpr std::uint32_t kHandOverCursorMode = 0;

// Each reading of the clock writes its fields whole.
struct ClockFields {
  std::uint16_t year = 0;
  std::uint16_t month = 0;    // 1 to 12
  std::uint16_t day = 0;      // 1 to 31
  std::uint16_t weekday = 0;  // 1 = Sunday to 7 = Saturday
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Text screen. Rows and columns count from 1 at the top-left. Both kinds
  // of positioning select the same cell and move the one cursor; every
  // operation takes effect in call order.
  virtual void bios_set_cursor_mode(std::uint32_t mode) = 0;
  virtual void bios_locate(std::int32_t row, std::int32_t col) = 0;
  // Changes exactly text.size() columns from the cursor, and no other cell.
  virtual void bios_write(SjisText text) = 0;
  virtual void console_clear() = 0;                                     // ESC "[2J" on standard output
  virtual void console_locate(std::int32_t row, std::int32_t col) = 0;  // ESC "[" row ";" col "H"

  // Keyboard, clock and exit.
  virtual void enable_break_checking() = 0;
  // Never waits. True when a key was read; its code is then last_key(),
  // kEscapeKey for escape and for the keys reported as escape. Ends the system on
  // Ctrl-C once break checking is on.
  virtual bool poll_key() = 0;
  virtual std::uint16_t last_key() const = 0;
  virtual void get_date(ClockFields& fields) = 0;
  virtual void get_time(ClockFields& fields) = 0;
  virtual void write_stdout(SjisText text) = 0;
  [[noreturn]] virtual void exit_program() = 0;
  [[noreturn]] virtual void fatal_error(SjisText message) = 0;

  // Command line and running a command.
  virtual SjisText command_tail() const = 0;
  // Runs the command through the interpreter named by COMSPEC and returns
  // when it has ended; its outcome is not looked at.
  virtual void run_command(SjisText command) = 0;

  // The first step of every tick: sends out what was drawn since the last
  // one and waits for this tick's turn.
  virtual void pace_tick() = 0;
};

}  // namespace rumo
