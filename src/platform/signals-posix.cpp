/*
 * Replaces the process's signal actions and keeps what arrives until the program asks. The
 * constructor saves the inherited actions first, because later choices and take_inherited_effect()
 * read them. record() sets a flag that take_pending() reads and clears, while crash_handler() acts
 * at once on what arm_crash_give_back() stored. That call has to come before
 * set_terminal_taken(true), or a crash finds no settings to put back. The flags are globals
 * because a handler receives only the signal number.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/escape_sequences.h"
#include "platform/signals.h"

namespace rumo {
namespace {

// The state the handlers share with the program.
constexpr std::array<int, 6> kRecorded = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT};
constexpr std::array<int, 5> kCrashes = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// One flag for each entry of kRecorded, at the same index; a signal that comes twice before a
// check counts once.
volatile sig_atomic_t g_pending[kRecorded.size()];
volatile sig_atomic_t g_break_flag;
volatile sig_atomic_t g_terminal_taken;
struct CrashGiveBack {
  std::array<SavedTerminal, 2> terminals;
  std::size_t count;
  int screen_fd;
};
CrashGiveBack g_crash = {{}, 0, -1};

void record(int signo) {
  for (std::size_t i = 0; i < kRecorded.size(); ++i) {
    if (kRecorded[i] == signo) g_pending[i] = 1;
  }
}

void initial_break_handler(int) { g_break_flag = 1; }

void crash_handler(int signo) {
  const int saved_errno = errno;
  if (g_terminal_taken) {
    // POSIX allows write and tcsetattr inside a signal handler. The screen's bytes go out before
    // the settings are put back.
    if (g_crash.screen_fd >= 0) {
      [[maybe_unused]] const ssize_t n = write(g_crash.screen_fd, kGiveBack.data(), kGiveBack.size());
    }
    for (std::size_t i = 0; i < g_crash.count; ++i) {
      tcsetattr(g_crash.terminals[i].fd, TCSANOW, &g_crash.terminals[i].settings);
    }
  }
  // The default action must be in place before raise(), or this handler would be entered again.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signo, &fallback, nullptr);
  // Delivered when the handler returns, now with the default effect.
  raise(signo);
  errno = saved_errno;
}

void install(int signo, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  // Blocks the other signals while a handler runs, so that one handler does not interrupt another.
  sigfillset(&action.sa_mask);
  sigaction(signo, &action, nullptr);
}

}  // namespace

SignalHandling::SignalHandling() {
  sigprocmask(SIG_SETMASK, nullptr, &start_mask_);
  sigemptyset(&child_defaults_);
  static_assert(kRecorded.size() + 1 + kCrashes.size() == std::tuple_size_v<decltype(inherited_)>);
  std::size_t n = 0;
  const auto save = [&](int signo) {
    inherited_[n].signo = signo;
    sigaction(signo, nullptr, &inherited_[n].action);
    // Only signals that came in at their default are listed for a child; one ignored at the start
    // is left out.
    if (inherited_[n].action.sa_handler == SIG_DFL) sigaddset(&child_defaults_, signo);
    ++n;
  };
  for (int signo : kRecorded) save(signo);
  save(SIGPIPE);
  for (int signo : kCrashes) save(signo);
  // Cleared before any handler is installed, so that a signal arriving right after is not lost.
  g_break_flag = 0;
  for (auto& pending : g_pending) pending = 0;

  // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of ending the program.
  if (inherited_default(SIGPIPE)) install(SIGPIPE, SIG_IGN, 0);
  // Without SA_RESTART, so that a blocked write or wait returns to a check.
  for (int signo : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT}) {
    if (inherited_default(signo)) install(signo, record, 0);
  }
  for (int signo : kCrashes) {
    if (inherited_default(signo)) install(signo, crash_handler, 0);
  }
  if (inherited(SIGINT).sa_handler != SIG_IGN) install(SIGINT, initial_break_handler, SA_RESTART);
}

const struct sigaction& SignalHandling::inherited(int signo) const {
  for (const Inherited& i : inherited_) {
    if (i.signo == signo) return i.action;
  }
  return inherited_.front().action;
}

void SignalHandling::enable_break_checking() {
  if (inherited_default(SIGINT)) {
    install(SIGINT, record, 0);
  } else {
    sigaction(SIGINT, &inherited(SIGINT), nullptr);
  }
}

bool SignalHandling::break_flag() const { return g_break_flag != 0; }
void SignalHandling::clear_break_flag() { g_break_flag = 0; }

int SignalHandling::take_pending(bool ending_only) {
  for (std::size_t i = 0; i < kRecorded.size(); ++i) {
    // The order of kRecorded is the order of answers. SIGTSTP and SIGCONT stand last, so stopping
    // here leaves their flags set for a later call.
    if (ending_only && (kRecorded[i] == SIGTSTP || kRecorded[i] == SIGCONT)) break;
    if (g_pending[i]) {
      g_pending[i] = 0;
      return kRecorded[i];
    }
  }
  return 0;
}

void SignalHandling::take_inherited_effect(int signo) {
  sigaction(signo, &inherited(signo), nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  // A blocked signal would only stay pending, and raise() would return without its effect.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signo);
}

void SignalHandling::stop() {
  take_inherited_effect(SIGTSTP);
  // The call above left SIGTSTP at its inherited action, so recording has to be set up again for
  // the next stop.
  install(SIGTSTP, record, 0);
  // The SIGCONT that ended the stop needs no second answer.
  for (std::size_t i = 0; i < kRecorded.size(); ++i) {
    if (kRecorded[i] == SIGCONT) g_pending[i] = 0;
  }
}

void SignalHandling::arm_crash_give_back(std::span<const SavedTerminal> terminals, int screen_fd) {
  g_crash.count = 0;
  for (const SavedTerminal& t : terminals) {
    // There is room for two terminals; further ones are dropped.
    if (g_crash.count < g_crash.terminals.size()) g_crash.terminals[g_crash.count++] = t;
  }
  g_crash.screen_fd = screen_fd;
}

void SignalHandling::set_terminal_taken(bool taken) { g_terminal_taken = taken ? 1 : 0; }

void SignalHandling::ignore_interrupts() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  // The actions in force are saved here for restore_interrupts(). A second call before it would
  // save the ignoring action in their place.
  sigaction(SIGINT, &ignore, &interrupt_);
  sigaction(SIGQUIT, &ignore, &quit_);
}

void SignalHandling::restore_interrupts() {
  sigaction(SIGINT, &interrupt_, nullptr);
  sigaction(SIGQUIT, &quit_, nullptr);
}

}  // namespace rumo
