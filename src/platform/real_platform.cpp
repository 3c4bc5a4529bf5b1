#include "platform/real_platform.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/commands/command_runner.h"
#include "platform/commands/messages.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/screen/width_probe.h"

namespace rumo {
namespace {

// A tick may start this much late. The kernel then wakes rumo together with
// other timers due about then, which saves a quarter of the CPU an idle
// screen costs; the delay is invisible and does not add up, as every
// deadline is counted from the start of the schedule.
constexpr std::int64_t kTickSlackNs = 500'000;

// The status when a signal's effect, ignored from the start, did not end the
// program: a screen whose reader has gone ends it with what a shell shows for
// SIGPIPE, a hang-up with 1.
int status_after(int signo) { return signo == SIGPIPE ? 128 + SIGPIPE : 1; }

}  // namespace

RealPlatform::RealPlatform(const StartUp& start, Clock& clock, std::span<const SjisText> probe_characters)
    : clock_(clock),
      device_(start.screen),
      keyboard_fd_(start.keyboard_fd),
      command_tail_(start.command_tail),
      encoder_(start.codeset),
      screen_(encoder_, start.screen, start.stdout_fd, *this),
      signals_(&TerminalOwner::give_back_from_handler),
      waiter_(clock, signals_.open_mask()),
      keys_(start.keyboard_fd, encoder_.codeset(), *this, clock),
      terminal_(start.screen, start.keyboard_fd, start.stdout_fd, *this),
      pacing_(start.ticks_per_second),
      local_clock_(clock) {
  terminal_.take(screen_.cursor_hidden());
  if (device_.is_terminal && encoder_.codeset() == Codeset::kUtf8 && window_rows(device_.fd) >= kWidthProbeRow) {
    measure_widths(probe_characters);
  }
  if (pacing_.paced()) allow_timer_slack_ns(kTickSlackNs);
  exit_status_ = 0;
  signals_.clear_break_flag();
}

RealPlatform::~RealPlatform() {
  give_back_on_the_way_out();
  if (device_.owned) close(device_.fd);
}

// --- keyboard, clock and exit ------------------------------------------------

void RealPlatform::enable_break_checking() {
  signals_.enable_break_checking();
  break_checking_ = true;
}

bool RealPlatform::poll_key() {
  last_key_ = 0;
  if (break_checking_ && signals_.break_flag()) end_by_break();
  const KeyInput::Key key = keys_.poll(break_checking_);
  switch (key.kind) {
    case KeyInput::Key::Kind::kKey:
      last_key_ = key.code;
      return true;
    case KeyInput::Key::Kind::kNone:
      return false;
    case KeyInput::Key::Kind::kBreak:
      end_by_break();
    case KeyInput::Key::Kind::kHungUp:
      end_by_signal(SIGHUP);
  }
  return false;
}

void RealPlatform::exit_program() {
  enable_break_checking();
  end(exit_status_);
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

void RealPlatform::give_back_on_the_way_out() {
  // A second way out while the first one sends what was drawn goes on at once.
  if (!ending_) {
    ending_ = true;
    screen_.flush();
  }
  terminal_.give_back(screen_.prompt_line());
}

void RealPlatform::end(int status) {
  give_back_on_the_way_out();
  std::exit(status & 0xFF);
}

void RealPlatform::end_by_signal(int signo) {
  give_back_on_the_way_out();
  signals_.take_inherited_effect(signo);
  std::exit(status_after(signo));
}

// --- command line and running a command --------------------------------------

void RealPlatform::run_command(SjisText command) {
  const char* interpreter = std::getenv("COMSPEC");
  if (interpreter == nullptr) fatal_error(kNoComspecMessage);
  signals_.clear_break_flag();
  screen_.flush();
  terminal_.hand_over();
  signals_.ignore_interrupts();
  // The other program starts with the kernel's usual timer slack, not ours.
  allow_timer_slack_ns(0);
  run_interpreter(interpreter, std::string(command), signals_.child_defaults(), signals_.start_mask(), *this);
  signals_.restore_interrupts();
  terminal_.take_back(screen_.cursor_hidden());
  if (pacing_.paced()) allow_timer_slack_ns(kTickSlackNs);
  pacing_.restart();
  signals_.clear_break_flag();
}

// --- pacing and waiting ---------------------------------------------------------

// Both waits watch the keyboard: what is typed meanwhile is read as it comes
// and ends the wait, so that the tick acts on it at once.
void RealPlatform::pace_tick() {
  const bool changed = screen_.take_changed();
  const std::int64_t now = clock_.monotonic_ns();
  const std::int64_t to_next_wall_second = kNsPerSecond - clock_.wall_time().ns;
  const PaceStep step = pacing_.next(now, changed, to_next_wall_second);
  if (step.send_at > now && !keys_.wait_for_bytes(step.send_at)) end_by_signal(SIGHUP);
  screen_.flush();
  if (!keys_.wait_for_bytes(step.start_at)) end_by_signal(SIGHUP);
}

WaitResult RealPlatform::wait_for(int fd, short events, std::int64_t deadline_ns) {
  return wait(fd, events, deadline_ns, false);
}

void RealPlatform::wait_writable(int fd) { wait(fd, POLLOUT, kNoDeadline, true); }

WaitResult RealPlatform::wait(int fd, short events, std::int64_t deadline_ns, bool ending_only) {
  const WaitResult result = waiter_.wait_for(fd, events, deadline_ns);
  if (result != WaitResult::kSignal) return result;
  while (const int signo = signals_.take_pending(ending_only)) {
    switch (signo) {
      case SIGTSTP:
        suspend();
        break;
      case SIGCONT:
        resume();
        break;
      case SIGWINCH:
        if (terminal_.taken()) screen_.repaint();
        break;
      default:
        end_by_signal(signo);
    }
  }
  return result;
}

void RealPlatform::suspend() {
  screen_.flush();
  if (terminal_.suspend(screen_.prompt_line(), screen_.cursor_hidden(), signals_)) screen_.repaint();
  pacing_.restart();
}

// Continued after a stop this program did not see coming.
void RealPlatform::resume() {
  if (terminal_.resume(screen_.cursor_hidden())) screen_.repaint();
  pacing_.restart();
}

void RealPlatform::on_failure(int fd, int error) {
  if (ending_ || fd != device_.fd) return;
  if (device_.is_terminal && error == EIO) end_by_signal(SIGHUP);
  if (!device_.is_terminal && error == EPIPE) end_by_signal(SIGPIPE);
}

// --- the width probe -----------------------------------------------------------

void RealPlatform::measure_widths(std::span<const SjisText> characters) {
  if (characters.empty()) return;
  // The answers come from the screen terminal: through the keyboard when
  // that is the same terminal, so typed keys stay for poll_key.
  std::unique_ptr<KeyInput> own_input;
  KeyInput* answers = &keys_;
  if (!same_terminal(keyboard_fd_, device_.fd)) {
    if (!is_readable(device_.fd)) return;
    own_input = std::make_unique<KeyInput>(device_.fd, encoder_.codeset(), static_cast<Waits&>(*this), clock_);
    answers = own_input.get();
  }
  std::vector<std::string_view> glyphs;
  for (SjisText c : characters) glyphs.push_back(encoder_.glyph(c));
  const std::vector<int> columns = probe_widths(glyphs, screen_.screen_out(), *answers, clock_);
  for (std::size_t i = 0; i < characters.size() && i < columns.size(); ++i) {
    if (const int width = columns_from_report(columns[i])) encoder_.set_measured_width(characters[i], width);
  }
}

}  // namespace rumo
