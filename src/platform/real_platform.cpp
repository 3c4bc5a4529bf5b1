#include "platform/real_platform.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/command_runner.h"
#include "platform/escape_sequences.h"
#include "platform/key_parser.h"
#include "platform/messages.h"
#include "platform/tick_rate.h"
#include "platform/width_probe.h"

namespace rumo {
namespace {

// How long after its last byte came an unfinished escape sequence or
// character may still be completed. A terminal sends a sequence in one write,
// so this only bridges a split on the way; counting from the arrival lets a
// key that came during the tick's sleep be taken at once.
constexpr std::int64_t kKeyRestWaitNs = 10'000'000;

// A tick may start this much late. The kernel then wakes rumo together with
// other timers due about then, which saves a quarter of the CPU an idle
// screen costs; the delay is invisible and does not add up, as every
// deadline is counted from the start of the schedule.
constexpr std::int64_t kTickSlackNs = 500'000;

// The locale first, so that the codeset is known; then what may end the
// program before anything else is touched: an option rumo answers itself, a
// bad tick rate.
std::uint32_t start_up(std::span<char* const> args) {
  std::setlocale(LC_CTYPE, "");
  if (const CommandLineRequest request = request_of(args); request != CommandLineRequest::kAnimate) {
    write_fully(STDOUT_FILENO, request == CommandLineRequest::kHelp ? kUsageText : kVersionText, nullptr);
    std::exit(0);
  }
  const char* value = std::getenv(kTickRateVariable.data());
  const auto rate = parse_ticks_per_second(value);
  if (!rate) {
    write_fully(STDERR_FILENO, tick_rate_error(value), nullptr);
    std::exit(1);
  }
  return *rate;
}

}  // namespace

RealPlatform::RealPlatform(int argc, char** argv, std::span<const SjisText> probe_characters)
    : ticks_per_second_(start_up({argv, static_cast<std::size_t>(argc)})),
      encoder_(nl_langinfo(CODESET)),
      screen_(open_screen()),
      screen_out_(screen_.fd, this),
      separate_stdout_(screen_.fd == STDOUT_FILENO
                           ? nullptr
                           : std::make_unique<OutputBuffer>(STDOUT_FILENO, static_cast<WriteWatcher*>(this))),
      command_tail_(command_tail_of({argv, static_cast<std::size_t>(argc)})),
      keys_(STDIN_FILENO),
      pacing_(ticks_per_second_) {
  terminal_.adopt(STDIN_FILENO);
  if (screen_.is_terminal) terminal_.adopt(screen_.fd);
  signals_.arm_crash_give_back(terminal_.saved(), screen_.is_terminal ? screen_.fd : -1);
  take_terminal();
  if (screen_.is_terminal && encoder_.codeset() == Codeset::kUtf8) probe_widths(probe_characters);
  if (pacing_.paced()) allow_timer_slack_ns(kTickSlackNs);
  exit_status_ = 0;
  signals_.clear_break_flag();
}

RealPlatform::~RealPlatform() {
  ending_ = true;
  if (terminal_taken_) give_back_terminal(kGiveBack);
  if (screen_.owned) close(screen_.fd);
}

// --- the text screen ---------------------------------------------------------

void RealPlatform::bios_set_cursor_mode(std::uint32_t mode) {
  cursor_mode_ = mode;
  screen_out_.append(mode == kAnimationCursorMode ? kHideCursor : kShowCursor);
}

void RealPlatform::bios_locate(std::int32_t row, std::int32_t col) {
  screen_out_.append(CursorPosition(row & 0xFF, col & 0xFF).bytes());
}

void RealPlatform::bios_write(SjisText text) { encoder_.append(text, screen_out_); }

void RealPlatform::console_clear() { stdout_buffer().append(kClearScreen); }

void RealPlatform::console_locate(std::int32_t row, std::int32_t col) {
  stdout_buffer().append(CursorPosition(row, col).bytes());
}

// --- keyboard, clock and exit ------------------------------------------------

void RealPlatform::enable_break_checking() {
  signals_.enable_break_checking();
  break_checking_ = true;
}

bool RealPlatform::poll_key() {
  last_key_ = 0;
  if (break_checking_ && signals_.break_flag()) end_by_break();
  if (!keyboard_watched_ && !keys_.fill(0)) end_by_signal(SIGHUP);
  keyboard_watched_ = false;
  const std::int64_t deadline = keys_.last_arrival_ns() + kKeyRestWaitNs;
  while (true) {
    const bool more_may_come = !keys_.at_end() && monotonic_now_ns() < deadline;
    const ParsedKey key = parse_key(keys_.pending(), encoder_.codeset(), more_may_come, break_checking_);
    keys_.consume(key.consumed);
    switch (key.kind) {
      case ParsedKey::Kind::kKey:
        last_key_ = key.code;
        return true;
      case ParsedKey::Kind::kNone:
        return false;
      case ParsedKey::Kind::kBreak:
        end_by_break();
      case ParsedKey::Kind::kNeedMore:
        if (!keys_.fill(deadline)) end_by_signal(SIGHUP);
        break;
    }
  }
}

void RealPlatform::get_date(ClockFields& fields) { clock_.read_date(fields); }

void RealPlatform::get_time(ClockFields& fields) { clock_.read_time(fields); }

void RealPlatform::write_stdout(SjisText text) { encoder_.append(text, stdout_buffer()); }

void RealPlatform::exit_program() {
  enable_break_checking();
  ending_ = true;
  give_back_terminal(kGiveBack);
  std::exit(exit_status_ & 0xFF);
}

void RealPlatform::fatal_error(SjisText message) {
  write_stdout(message);
  write_stdout("\r\n\a");
  exit_status_ = 1;
  exit_program();
}

void RealPlatform::end_by_break() {
  write_stdout("^C");
  exit_program();
}

// --- command line and running a command --------------------------------------

void RealPlatform::run_command(SjisText command) {
  const char* interpreter = std::getenv("COMSPEC");
  if (interpreter == nullptr) fatal_error(kNoComspecMessage);
  signals_.clear_break_flag();
  // The cursor is already shown: the scene did that before handing over.
  give_back_terminal(kAutowrapOn);
  signals_.ignore_interrupts();
  // The other program starts with the kernel's usual timer slack, not ours.
  allow_timer_slack_ns(0);
  run_interpreter(interpreter, std::string(command), signals_.child_defaults(), signals_.start_mask(),
                  [this] { check_signals(); });
  signals_.restore_interrupts();
  terminal_.reclaim_foreground();
  take_terminal();
  if (pacing_.paced()) allow_timer_slack_ns(kTickSlackNs);
  pacing_.restart();
  signals_.clear_break_flag();
}

// --- pacing -------------------------------------------------------------------

void RealPlatform::pace_tick() {
  if (!pacing_.paced()) {
    flush_all();
    check_signals();
    return;
  }
  const bool has_output = !screen_out_.empty() || (separate_stdout_ && !separate_stdout_->empty());
  const PaceStep step = pacing_.next(monotonic_now_ns(), has_output);
  wait_for_turn(step.send_at);
  flush_all();
  check_signals();
  keyboard_watched_ = wait_for_turn(step.start_at);
}

// The wait watches the keyboard: what is typed meanwhile is read as it comes
// and ends the wait, so that the tick acts on it at once. True when the
// keyboard was watched up to the deadline.
bool RealPlatform::wait_for_turn(std::int64_t deadline_ns) {
  bool watched = false;
  while (keys_.pending().empty() && monotonic_now_ns() < deadline_ns) {
    if (keys_.accepting()) {
      if (!keys_.fill(deadline_ns)) end_by_signal(SIGHUP);
      watched = true;
    } else {
      sleep_until_ns(deadline_ns);
    }
    check_signals();
  }
  return watched && keys_.pending().empty();
}

// --- the terminal and the signals ---------------------------------------------

void RealPlatform::flush_all() {
  if (separate_stdout_) separate_stdout_->flush();
  screen_out_.flush();
}

void RealPlatform::take_terminal() {
  terminal_.enter_raw();
  terminal_taken_ = true;
  signals_.set_terminal_taken(true);
  if (screen_.is_terminal) {
    screen_out_.append(kAutowrapOff);
    if (cursor_mode_ == kAnimationCursorMode) screen_out_.append(kHideCursor);
  }
  screen_out_.flush();
}

void RealPlatform::give_back_terminal(std::string_view bytes) {
  flush_all();
  if (screen_.is_terminal) write_fully(screen_.fd, bytes, this);
  terminal_.restore();
  terminal_taken_ = false;
  signals_.set_terminal_taken(false);
}

bool RealPlatform::check_signals() {
  bool any = false;
  while (const int signo = signals_.take_pending()) {
    any = true;
    if (signo == SIGTSTP) {
      suspend();
    } else if (signo == SIGCONT) {
      // Continued after a stop this program did not see coming.
      if (terminal_taken_) take_terminal();
      pacing_.restart();
    } else {
      end_by_signal(signo);
    }
  }
  return any;
}

void RealPlatform::suspend() {
  const bool taken = terminal_taken_;
  if (taken) give_back_terminal(kGiveBack);
  signals_.stop();
  if (taken) take_terminal();
  pacing_.restart();
}

void RealPlatform::end_by_signal(int signo) {
  ending_ = true;
  give_back_terminal(kGiveBack);
  signals_.take_inherited_effect(signo);
  // Still here: the hang-up of a terminal while SIGHUP is ignored.
  std::exit(1);
}

void RealPlatform::on_interrupt() {
  // Only an ending signal is acted on in the middle of a write: stopping
  // would write into the buffer being sent.
  if (ending_) return;
  if (const int signo = signals_.take_pending(true)) end_by_signal(signo);
}

void RealPlatform::on_failure(int fd, int error) {
  if (!ending_ && error == EIO && screen_.is_terminal && fd == screen_.fd) end_by_signal(SIGHUP);
}

// --- the width probe -----------------------------------------------------------

void RealPlatform::probe_widths(std::span<const SjisText> characters) {
  if (characters.empty()) return;
  // The answers come from the screen terminal: through standard input when
  // that is the same terminal, so typed keys stay for poll_key.
  std::unique_ptr<KeyReader> own_reader;
  KeyReader* answers = &keys_;
  if (!same_terminal(STDIN_FILENO, screen_.fd)) {
    if (!is_readable(screen_.fd)) return;
    own_reader = std::make_unique<KeyReader>(screen_.fd);
    answers = own_reader.get();
  }
  std::vector<std::string_view> glyphs;
  for (SjisText c : characters) glyphs.push_back(encoder_.glyph(c));
  screen_out_.append(width_probe_request(glyphs));
  screen_out_.flush();

  std::vector<int> columns;
  const std::int64_t deadline = monotonic_now_ns() + std::int64_t{kWidthProbeDeadlineMs} * 1'000'000;
  while (columns.size() < characters.size() && !answers->at_end() && monotonic_now_ns() < deadline) {
    if (!answers->fill(deadline)) end_by_signal(SIGHUP);
    answers->truncate(take_cursor_reports(answers->pending(), columns));
    on_interrupt();
  }
  screen_out_.append(kWidthProbeCleanup);
  screen_out_.flush();
  for (std::size_t i = 0; i < characters.size() && i < columns.size(); ++i) {
    if (const int width = columns_from_report(columns[i])) encoder_.set_measured_width(characters[i], width);
  }
}

}  // namespace rumo
