// An in-memory platform for tests: the program's own services and text
// screen, with its record and encoder, on a terminal unless asked otherwise;
// what it would send is kept. Faked are only the ports: a scripted clock,
// keys scripted by tick, recorded commands and the exit, which throws, so
// that a run under test ends without ending the test process. Every
// operation is logged. Nothing here sleeps.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform_services.h"
#include "platform/screen/repair_schedule.h"
#include "platform/screen/screen_record.h"
#include "platform/screen/text_encoder.h"

namespace rumo {

// What a repaint of `record` alone sends a terminal of `window`: what the
// frames sent before leave a terminal showing must be what that shows.
std::string repaint_of(const ScreenRecord& record, WindowSize window, TextEncoder& encoder);

class FakePlatform final : public PlatformServices {
 public:
  static constexpr int kRows = ScreenRecord::kRows;
  static constexpr int kCols = ScreenRecord::kCols;

  // Thrown by exit_program (and so by fatal_error and the Ctrl-C path).
  struct Exit {
    int status;
  };
  // Thrown by pace_tick once the tick budget set with stop_after is spent.
  struct TickLimit {};

  enum class Op {
    kSetCursorMode,
    kBiosLocate,
    kBiosWrite,
    kConsoleClear,
    kConsoleLocate,
    kEnableBreakChecking,
    kPollKey,
    kGetDate,
    kGetTime,
    kWriteStdout,
    kExit,
    kRunCommand,
    kTick,
  };
  struct Entry {
    Op op;
    std::int32_t row = 0;     // locates and the cell a write begins at
    std::int32_t col = 0;     // locates and the cell a write begins at
    std::string text;         // writes and commands
    std::uint32_t value = 0;  // the cursor mode, the exit status, the key code a poll read (0: none)
  };

  // `on_a_terminal`: the screen is a terminal standard output leads to, in
  // a UTF-8 locale; otherwise standard output is the screen, a stream.
  explicit FakePlatform(bool on_a_terminal = true);

  // --- scripting ---------------------------------------------------------
  // The clock as a function of the number of ticks performed so far.
  std::function<ClockFields(std::uint64_t tick)> clock;
  // A key that becomes readable once `tick` ticks have been performed; keys
  // wait in order until polled.
  void press_key(std::uint64_t tick, std::uint16_t code) { keys_.push_back({tick, {KeyLook::Kind::kKey, code}}); }
  // Ctrl-C, as the keyboard reports it once break checking is on.
  void press_break(std::uint64_t tick) { keys_.push_back({tick, {KeyLook::Kind::kBreak}}); }
  using PlatformServices::set_command_tail;
  void set_comspec_missing(bool missing) { comspec_missing_ = missing; }
  // pace_tick throws TickLimit when it would begin tick number limit + 1.
  void stop_after(std::uint64_t limit) { tick_limit_ = limit; }
  // The terminal's window, 80 x 25 unless said otherwise.
  void place_in(WindowSize window) {
    window_ = window;
    screen().place_in(window);
  }
  // The columns the terminal gives a character of East Asian ambiguous
  // width, 1 unless said otherwise; before anything is drawn.
  void set_ambiguous_width(int columns) { encoder().set_ambiguous_width(columns); }
  // What a stop and `fg`, a resize or a wipe of the terminal make the
  // program do: the picture is drawn again whole with the next tick.
  void repaint() { screen().repaint(); }
  // Called at the start of every tick, before it counts, with the screen as
  // the ticks so far left it.
  std::function<void(const FakePlatform&)> on_tick;
  // Called inside run_command, while the other program "runs".
  std::function<void(FakePlatform&, const std::string& command)> on_run;

  // --- observing ---------------------------------------------------------
  std::uint64_t ticks() const { return ticks_; }
  const std::vector<Entry>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  const std::vector<std::string>& commands_run() const { return commands_; }
  // What was handed to write_stdout, wherever the screen put it.
  const std::string& stdout_bytes() const { return stdout_; }
  // What the screen was sent: the drawing each tick sends, as the program
  // sends it, and on the way out, after it, the last words.
  const std::string& sent() const { return sent_; }
  // What a repaint of the record alone sends the terminal's window now.
  std::string repainted();
  std::uint32_t cursor_mode() const { return record().cursor_shown() ? kHandOverCursorMode : kAnimationCursorMode; }
  using PlatformServices::break_checking;
  int cursor_row() const { return static_cast<int>(record().cursor_row()); }
  int cursor_col() const { return static_cast<int>(record().cursor_col()); }
  // The raw bytes of `count` cells from (row, col) as the screen's record
  // holds them; the whole row from col when count is negative.
  std::string bytes_at(int row, int col, int count = -1) const;
  // The same cells as UTF-8, for comparing with text literals. A double-byte
  // character cut in half, or any other byte that is no character, shows as
  // "\xEF\xBF\xBD" (U+FFFD).
  std::string text_at(int row, int col, int count = -1) const;
  // Every row, as UTF-8 with trailing blanks removed, one line each.
  std::string screen_text() const;

  // --- Platform, logged ---------------------------------------------------
  void bios_set_cursor_mode(std::uint32_t mode) override;
  void bios_locate(std::int32_t row, std::int32_t col) override;
  void bios_write(SjisText text) override;
  void console_clear() override;
  void console_locate(std::int32_t row, std::int32_t col) override;
  void enable_break_checking() override;
  void get_date(ClockFields& fields) override;
  void get_time(ClockFields& fields) override;
  void write_stdout(SjisText text) override;
  void run_command(SjisText command) override;
  void pace_tick() override;

 private:
  // The ports.
  KeyLook look_for_key(bool break_checking) override;
  void turn_break_checking_on() override {}
  const char* interpreter() override;
  void run_interpreter(const char* interpreter, SjisText command) override;
  [[noreturn]] void end(int status, std::string_view explanation) override;

  struct PendingKey {
    std::uint64_t tick;
    KeyLook look;
  };

  const ScreenRecord& record() const { return screen().record(); }
  // What the screen holds goes into what was sent.
  void send();

  // Renders cells for text_at; it keeps what it has converted.
  mutable TextEncoder renderer_{"UTF-8"};
  std::string sent_;
  WindowSize window_;
  RepairSchedule repairs_;
  std::uint64_t ticks_ = 0;
  std::uint64_t tick_limit_ = UINT64_MAX;
  bool comspec_missing_ = false;
  std::deque<PendingKey> keys_;
  std::vector<Entry> log_;
  std::vector<std::string> commands_;
  std::string stdout_;
};

}  // namespace rumo
