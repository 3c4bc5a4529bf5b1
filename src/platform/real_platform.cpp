#include "platform/real_platform.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/commands/lent_terminal.h"
#include "platform/commands/messages.h"
#include "platform/keys/pointer_reports_end.h"
#include "platform/keys/width_measurement.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/window_query.h"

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

// What a running command is given of an ending signal, so that it does
// not outlive the program that ran it: a hang-up as it is, any other as
// SIGTERM.
int passed_on(int signo) { return signo == SIGHUP ? SIGHUP : SIGTERM; }

std::string failure_line(std::string_view what, int error) {
  std::string line = "rumo: ";
  line += what;
  if (error != 0) {
    line += ": ";
    line += std::strerror(error);
  }
  line += '\n';
  return line;
}

}  // namespace

RealPlatform::RealPlatform(const StartUp& start, Clock& clock, std::span<const SjisText> probe_characters)
    : PlatformServices(start.codeset, start.screen.is_terminal, start.stdout_is_screen, start.command_tail),
      clock_(clock),
      device_(start.screen),
      process_descriptors_(start.process_descriptors),
      signals_(&give_back_after_crash),
      waiter_(clock, signals_.open_mask()),
      keys_(start.keyboard_fd, encoder().codeset(), waiter_, clock, start.mouse),
      resizes_signalled_(device_.is_terminal && tcgetsid(device_.fd) == getsid(0)),
      screen_writer_(start.screen.fd, start.screen.owned, waiter_, start.write_seam),
      stdout_writer_(start.stdout_fd, false, waiter_),
      terminal_(start.screen, start.keyboard_fd, screen().screen_output(), start.give_back_seam, start.mouse),
      pace_(start.ticks_per_second, clock),
      way_out_(clock) {
  if (const char* call = signals_.failed_call()) fail(std::string("cannot start: ") + call, signals_.failed_errno());
  take_terminal();
  if (start.ambiguous_width != 0) {
    encoder().set_ambiguous_width(start.ambiguous_width);
  } else if (device_.is_terminal && encoder().codeset() == Codeset::kUtf8) {
    measure_widths(probe_characters, start.keyboard_fd);
  }
  if (pace_.paced()) allow_timer_slack_ns(kTickSlackNs);
  // An interrupt before break checking is on ends the program like any
  // other ending signal that came during the start.
  if (signals_.break_flag()) end_by_signal(SIGINT);
}

RealPlatform::~RealPlatform() {
  give_back_on_the_way_out();
  if (device_.owned) close(device_.fd);
}

// --- keyboard, clock and exit ------------------------------------------------

PlatformServices::KeyLook RealPlatform::look_for_key(bool break_checking) {
  while (true) {
    // An interrupt recorded before break checking was on counts as Ctrl-C.
    if (break_checking && signals_.break_flag()) return {KeyLook::Kind::kBreak};
    const KeyInput::Key key = keys_.poll(break_checking);
    switch (key.kind) {
      case KeyInput::Key::Kind::kKey:
        // Acted on at once: what it draws goes out now, whatever turn the
        // ticks run ahead of, with the clock of now.
        pace_.restart();
        return {KeyLook::Kind::kKey, key.code};
      case KeyInput::Key::Kind::kNone:
        return {KeyLook::Kind::kNone};
      case KeyInput::Key::Kind::kBreak:
        return {KeyLook::Kind::kBreak};
      case KeyInput::Key::Kind::kWaitEnded:
        act_on(key.ended, keys_);
        break;
    }
  }
}

void RealPlatform::give_back_on_the_way_out() {
  way_out_.begin();
  // A second way out while the first one is on its way goes on at once.
  if (!sent_on_the_way_out_) {
    sent_on_the_way_out_ = true;
    if (!send_drawn(way_out_.waits_until_ns())) {
      // The terminal takes no more: what it holds is dropped, so that the
      // bytes that give it back go out.
      terminal_.discard_output();
      screen().screen_output().clear();
    }
    drop_late_answers();
    end_pointer_reports(terminal_, keys_, clock_, way_out_.waits_until_ns());
  }
  terminal_.give_back(screen().prompt_line(), way_out_.left_ns());
}

// Answers to the width probe that come after the program has gone, or has
// lent the terminal to another, would be typed into the shell or that
// program: they are waited for, until the way out's deadline on the way out,
// and taken out.
void RealPlatform::drop_late_answers() {
  if (way_out_.begun()) {
    keys_.take_out_answers(way_out_.waits_until_ns());
    return;
  }
  act_on(keys_.take_out_answers(kNoDeadline), keys_);
}

void RealPlatform::end(int status, std::string_view explanation) {
  give_back_on_the_way_out();
  write_now(device_.fd, screen().last_words(), way_out_.real_until_ns());
  if (!explanation.empty()) write_now(STDERR_FILENO, explanation, way_out_.real_until_ns());
  std::exit(status & 0xFF);
}

void RealPlatform::end_by_signal(int signo) {
  way_out_.begin();
  if (command_ != nullptr) {
    command_->signal(passed_on(signo));
    // A command still running at the deadline is left running, with the
    // terminal.
    while (command_->state() != RunningCommand::State::kEnded) {
      const WaitResult result = waiter_.wait_for(command_->ended_fd(), POLLIN, way_out_.waits_until_ns());
      if (result == WaitResult::kDeadline || result == WaitResult::kFailed) break;
    }
  }
  if (command_ != nullptr && command_->state() == RunningCommand::State::kEnded) {
    terminal_.handed_back(command_->group());
  }
  give_back_on_the_way_out();
  signals_.take_inherited_effect(signo);
  std::exit(status_after(signo));
}

void RealPlatform::fail(std::string_view what, int error) {
  give_back_on_the_way_out();
  write_now(STDERR_FILENO, failure_line(what, error), way_out_.real_until_ns());
  std::exit(1);
}

// --- command line and running a command --------------------------------------

const char* RealPlatform::interpreter() { return std::getenv(kInterpreterVariable); }

void RealPlatform::run_interpreter(const char* interpreter, SjisText command) {
  signals_.clear_break_flag();
  drop_late_answers();
  send_drawn();
  act_on(end_pointer_reports(terminal_, keys_, clock_, kNoDeadline), keys_);
  // What came meanwhile, before the command has the terminal.
  act_on_signals();
  // Lent to the command's group for as long as it runs, where it is ours:
  // the terminal's Ctrl-C and Ctrl-Z are the command's then.
  const int foreground = terminal_.foreground_fd();
  terminal_.hand_over();
  signals_.ignore_interrupts();
  // The other program starts with the kernel's usual timer slack, not ours.
  allow_timer_slack_ns(0);
  pid_t group = -1;
  {
    RunningCommand child(interpreter,
                         std::string(command),
                         signals_.child_defaults(),
                         signals_.start_mask(),
                         foreground,
                         process_descriptors_);
    command_ = &child;
    wait_for_command(child);
    group = child.group();
    command_ = nullptr;
  }
  terminal_.handed_back(group);
  // Taken before the interrupts come back, so that a Ctrl-C typed now is a key.
  take_terminal();
  signals_.restore_interrupts();
  if (pace_.paced()) allow_timer_slack_ns(kTickSlackNs);
  pace_.restart();
  signals_.clear_break_flag();
}

// The keys are the command's while it runs. SIGCHLD wakes the wait when it
// stops or ends, its process descriptor when it ends.
void RealPlatform::wait_for_command(RunningCommand& command) {
  while (true) {
    switch (command.state()) {
      case RunningCommand::State::kEnded:
        return;
      case RunningCommand::State::kStopped:
        // Stopped by Ctrl-Z or by itself: so is this program's whole job.
        stop_with(command, signals_, terminal_, true);
        continue;
      case RunningCommand::State::kRunning:
        break;
    }
    const WaitResult result = waiter_.wait_for(command.ended_fd(), POLLIN, kNoDeadline);
    if (result == WaitResult::kFailed) fail("cannot wait for the command", waiter_.error());
    if (result == WaitResult::kSignal) act_on_signals();
  }
}

// --- pacing and waiting ---------------------------------------------------------

// Both waits watch the keyboard: what is typed meanwhile is read as it comes
// and ends the wait, so that the tick acts on it at once. A key, a resize, a
// continue or a step of the wall clock ends them too: the tick begins then,
// on a schedule that starts again, and reads the clock of then, so that no
// frame drawn ahead of its turn with the clock as it was goes out on its own.
void RealPlatform::pace_tick() {
  if (terminal_.taken() && repairs_.tick_ended()) screen().repair_with_next_change();
  end_frame();
  const bool changed = screen().take_changed();
  std::int64_t now = clock_.monotonic_ns();
  const PaceStep step = pace_.next(now, changed);
  if (step.send_at > now) now = wait_for_keys(step.send_at);
  if (changed && !pace_.restart_pending()) {
    follow_unsignalled_resize();
    send_frame();
    now = clock_.monotonic_ns();
  }
  if (!pace_.restart_pending()) {
    if (step.start_at > now) {
      now = wait_for_keys(step.start_at);
    } else if (now - last_look_ns_ >= kKeyLookIntervalNs) {
      // Ticks that follow one another with no sleep still look at the keys
      // now and then.
      now = wait_for_keys(now);
    } else {
      act_on_signals();
    }
  }
  pace_.begin_tick(step, now);
}

std::int64_t RealPlatform::wait_for_keys(std::int64_t deadline_ns) {
  while (!pace_.restart_pending()) {
    const WaitResult result = keys_.wait_for_bytes(deadline_ns);
    if (result == WaitResult::kReady || result == WaitResult::kDeadline) break;
    act_on(result, keys_);
  }
  last_look_ns_ = clock_.monotonic_ns();
  // What came while the program was busy, and was left recorded there.
  act_on_signals();
  return last_look_ns_;
}

void RealPlatform::act_on(WaitResult result, const KeyInput& input, bool ending_only) {
  switch (result) {
    case WaitResult::kSignal:
      act_on_signals(ending_only);
      return;
    case WaitResult::kHungUp:
      end_by_signal(SIGHUP);
    case WaitResult::kFailed:
      fail(input.failure(), input.error());
    case WaitResult::kReady:
    case WaitResult::kDeadline:
      return;
  }
}

void RealPlatform::act_on_signals(bool ending_only) {
  if (!ending_only && waiter_.take_wall_step()) pace_.restart();
  while (const int signo = signals_.take_pending(ending_only)) {
    switch (signo) {
      case SIGTSTP:
        suspend();
        break;
      case SIGCONT:
        resume();
        break;
      case SIGWINCH:
        place_picture();
        if (terminal_.taken()) repaint();
        pace_.restart();
        break;
      case SIGCHLD:
        break;
      default:
        end_by_signal(signo);
    }
  }
}

void RealPlatform::end_frame() {
  // What the terminal shows is known, and changed, only while it is taken.
  if (terminal_.taken()) screen().end_frame();
}

bool RealPlatform::send_drawn(std::int64_t deadline_ns) {
  end_frame();
  return send_frame(deadline_ns);
}

bool RealPlatform::send_frame(std::int64_t deadline_ns) {
  const bool sent = [&] {
    OutputBuffer* out = screen().separate_stdout();
    if (out != nullptr && !send(stdout_writer_, *out, deadline_ns)) return false;
    return send(screen_writer_, screen().screen_output(), deadline_ns);
  }();
  // A stop, a continue or a resize that came meanwhile, once all is out:
  // what it sends comes after.
  if (!way_out_.begun()) act_on_signals();
  return sent;
}

// Its waits end the program or leave what else they report recorded, so
// that nothing is sent from inside a send.
bool RealPlatform::send(DescriptorWriter& writer, OutputBuffer& out, std::int64_t deadline_ns) {
  const bool ending = way_out_.begun();
  while (true) {
    // A Ctrl-C typed while the terminal takes nothing ends the program all
    // the same. Another key is held for its tick, which no send waits for:
    // what the screen has not taken is dropped, and the picture goes whole
    // later.
    const bool watching = break_checking() && !ending;
    const bool held = watching && keys_.holds_key();
    const int keys = watching && !held ? keys_.watched_fd() : kNoDescriptor;
    switch (writer.send(out, held ? clock_.monotonic_ns() : deadline_ns, keys)) {
      case SendResult::kSent:
        return true;
      case SendResult::kInput:
        // One byte, so that the user's other keys stay in the terminal.
        act_on(keys_.wait_once(clock_.monotonic_ns(), Reading::kOneByte), keys_, true);
        if (keys_.break_pending()) end_by_break();
        break;
      case SendResult::kDeadline:
        if (held && &out == &screen().screen_output()) {
          out.drop_past_mark();
          screen().repaint();
        }
        return false;
      case SendResult::kSignal:
        // On the way out, a second ending signal cuts the sending short.
        if (ending) {
          if (signals_.take_pending(true) != 0) return false;
        } else {
          act_on_signals(true);
        }
        break;
      case SendResult::kFailed:
        // What the descriptor refused is dropped; a screen that has gone
        // ends the program.
        out.clear();
        if (!ending && writer.fd() == device_.fd) {
          // A terminal hung up, also one that was gone before it could be
          // seen as a terminal.
          if (writer.error() == EIO) end_by_signal(SIGHUP);
          if (!device_.is_terminal && writer.error() == EPIPE) end_by_signal(SIGPIPE);
        }
        return true;
      case SendResult::kWaitFailed:
        if (ending) return false;
        fail("cannot wait for the screen", writer.error());
    }
  }
}

// The window may have changed size meanwhile with no SIGWINCH for this
// program: the signal goes to the terminal's foreground group.
void RealPlatform::take_terminal() {
  while (true) {
    switch (terminal_.take(signals_.open_mask())) {
      case RawMode::kSet:
        place_picture();
        screen().repaint();
        return;
      case RawMode::kInterrupted:
        // Let in what is pending: an ending signal ends the program here,
        // before anything else.
        if (waiter_.wait_for(kNoDescriptor, 0, clock_.monotonic_ns()) == WaitResult::kFailed) {
          fail("cannot wait for the terminal", waiter_.error());
        }
        act_on_signals(true);
        break;
      case RawMode::kRefused:
        if (errno == 0) fail("cannot set up the terminal: it did not take all the settings rumo needs", 0);
        fail("cannot set up the terminal", errno);
    }
  }
}

void RealPlatform::suspend() {
  if (command_ != nullptr) return stop_with(*command_, signals_, terminal_, false);
  send_drawn();
  drop_late_answers();
  act_on(end_pointer_reports(terminal_, keys_, clock_, kNoDeadline), keys_);
  const bool was_taken = terminal_.taken();
  terminal_.give_back(screen().prompt_line(), kStopGiveBackPatienceNs);
  signals_.stop();
  if (was_taken) {
    take_terminal();
    repaint();
  }
  pace_.restart();
}

// Continued after a stop this program did not see coming.
void RealPlatform::resume() {
  if (command_ != nullptr) command_->resume(terminal_.foreground_fd());
  if (!terminal_.taken()) return;
  take_terminal();
  repaint();
  pace_.restart();
}

void RealPlatform::place_picture() {
  if (!device_.is_terminal) return;
  window_ = window_size(device_.fd);
  screen().place_in(window_);
  terminal_.set_prompt_below_scene(screen().prompt_below_scene());
}

void RealPlatform::follow_unsignalled_resize() {
  if (resizes_signalled_ || !terminal_.taken()) return;
  const WindowSize now = window_size(device_.fd);
  if (now.rows == window_.rows && now.cols == window_.cols) return;
  place_picture();
  screen().repaint();
  screen().end_frame();
}

// Goes out at once, not with the next tick's drawing.
void RealPlatform::repaint() {
  screen().repaint();
  send_drawn();
}

// --- the width probe -----------------------------------------------------------

void RealPlatform::measure_widths(std::span<const SjisText> characters, int keyboard_fd) {
  WidthMeasurement probe(characters, encoder(), keys_, keyboard_fd, device_.fd, waiter_, clock_);
  if (!probe.asks()) return;
  screen().send_raw(probe.request());
  send_drawn();
  const WidthMeasurement::Answers answers = probe.answers();
  screen().send_raw(probe.cleanup());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (answers.columns[i] != 0) encoder().set_measured_width(characters[i], answers.columns[i]);
  }
  act_on(answers.ended, probe.input());
}

}  // namespace rumo
