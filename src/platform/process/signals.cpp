#include "platform/process/signals.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/process/job_control.h"

namespace rumo {
namespace {

constexpr std::array<int, 7> kCrashes = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
// Signals that cannot be caught or whose default does not end the process;
// and SIGPIPE, which stays ignored.
constexpr std::array<int, 10> kNotEnding = {
    SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGURG, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE};
// Recorded besides the ending ones, and acted on after them in this order.
constexpr std::array<int, 4> kControls = {SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD};
// Enough for the crash handler and what it calls, after a stack overflow.
constexpr std::size_t kCrashStackSize = 64 * 1024;

// What the handlers share with the program.
volatile sig_atomic_t g_pending[_NSIG];
// Set by a handler whenever it records a signal. The program clears it only
// after looking through every record and finding none pending, so that a
// look when no signal has come costs a single read.
volatile sig_atomic_t g_any_pending;
volatile sig_atomic_t g_break_flag;
void (*g_on_crash)() = nullptr;
alignas(16) char g_crash_stack[kCrashStackSize];

template <std::size_t N>
bool one_of(const std::array<int, N>& list, int signo) {
  return std::ranges::find(list, signo) != list.end();
}

void record(int signo) {
  g_pending[signo] = 1;
  g_any_pending = 1;
}

void initial_break_handler(int) { g_break_flag = 1; }

void crash_handler(int signo) {
  const int saved_errno = errno;
  if (g_on_crash != nullptr) g_on_crash();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signo, &fallback, nullptr);
  // Delivered when the handler returns, now with the default effect.
  raise(signo);
  errno = saved_errno;
}

sigset_t only(int signo) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  return set;
}

}  // namespace

std::vector<int> terminating_signals() {
  std::vector<int> signals;
  for (int signo = 1; signo <= SIGRTMAX; ++signo) {
    // The C library keeps the first real-time signals for itself.
    if (signo > SIGSYS && signo < SIGRTMIN) continue;
    if (!one_of(kNotEnding, signo)) signals.push_back(signo);
  }
  return signals;
}

bool is_crash_signal(int signo) { return one_of(kCrashes, signo); }

SignalHandling::SignalHandling(void (*on_crash)()) {
  check(sigprocmask(SIG_SETMASK, nullptr, &start_mask_), "sigprocmask");
  for (int signo = 1; signo < _NSIG; ++signo) {
    sigaction(signo, nullptr, &inherited_[signo]);
    g_pending[signo] = 0;
  }
  g_any_pending = 0;
  sigemptyset(&installed_);
  sigemptyset(&recorded_);
  g_break_flag = 0;
  g_on_crash = on_crash;
  alternate_stack_.ss_sp = g_crash_stack;
  alternate_stack_.ss_size = sizeof g_crash_stack;
  check(sigaltstack(&alternate_stack_, &previous_stack_), "sigaltstack");

  const auto inherited_default = [this](int signo) { return inherited_[signo].sa_handler == SIG_DFL; };
  if (inherited_default(SIGPIPE)) install(SIGPIPE, SIG_IGN, 0);
  for (int signo : terminating_signals()) {
    if (!inherited_default(signo)) continue;
    if (is_crash_signal(signo)) {
      install(signo, crash_handler, SA_ONSTACK);
    } else if (signo == SIGINT) {
      install(signo, initial_break_handler, SA_RESTART);
      sigaddset(&recorded_, signo);
    } else {
      install(signo, record, 0);
      sigaddset(&recorded_, signo);
    }
  }
  for (int signo : kControls) {
    if (!inherited_default(signo) && signo != SIGCHLD) continue;
    install(signo, record, 0);
    sigaddset(&recorded_, signo);
  }
  check(sigprocmask(SIG_BLOCK, &recorded_, nullptr), "sigprocmask");
  open_mask_ = start_mask_;
  for (int signo = 1; signo < _NSIG; ++signo) {
    if (sigismember(&recorded_, signo) == 1) sigdelset(&open_mask_, signo);
  }
}

SignalHandling::~SignalHandling() {
  // Unblocked first, so that what is pending comes to the recording handlers.
  sigprocmask(SIG_SETMASK, &start_mask_, nullptr);
  for (int signo = 1; signo < _NSIG; ++signo) {
    if (sigismember(&installed_, signo) == 1) sigaction(signo, &inherited_[signo], nullptr);
  }
  sigaltstack(&previous_stack_, nullptr);
  g_on_crash = nullptr;
}

void SignalHandling::install(int signo, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  check(sigaction(signo, &action, nullptr), "sigaction");
  sigaddset(&installed_, signo);
}

void SignalHandling::check(int result, const char* call) {
  if (result == 0 || failed_call_ != nullptr) return;
  failed_call_ = call;
  failed_errno_ = errno;
}

void SignalHandling::enable_break_checking() {
  if (sigismember(&recorded_, SIGINT) == 1) {
    install(SIGINT, record, 0);
  } else {
    sigaction(SIGINT, &inherited_[SIGINT], nullptr);
  }
}

bool SignalHandling::break_flag() const { return g_break_flag != 0; }
void SignalHandling::clear_break_flag() { g_break_flag = 0; }

int SignalHandling::take_pending(bool ending_only) {
  if (!g_any_pending) return 0;
  const auto take = [](int signo) {
    if (!g_pending[signo]) return false;
    g_pending[signo] = 0;
    return true;
  };
  for (int signo = 1; signo < _NSIG; ++signo) {
    if (!one_of(kControls, signo) && take(signo)) return signo;
  }
  if (ending_only) return 0;
  for (int signo : kControls) {
    if (take(signo)) return signo;
  }
  g_any_pending = 0;
  return 0;
}

void SignalHandling::take_inherited_effect(int signo, bool to_group) {
  sigaction(signo, &inherited_[signo], nullptr);
  const sigset_t signal = only(signo);
  // Raised while still blocked, so that the same signal come meanwhile
  // merges with it: one stop, not two.
  if (to_group) {
    kill(0, signo);
  } else {
    raise(signo);
  }
  sigprocmask(SIG_UNBLOCK, &signal, nullptr);
  // Still here: the effect was to ignore, or to stop until continued.
  if (sigismember(&recorded_, signo) == 1) {
    sigprocmask(SIG_BLOCK, &signal, nullptr);
    install(signo, record, 0);
  }
}

bool SignalHandling::can_stop() const { return sigismember(&recorded_, SIGTSTP) == 1 && !group_orphaned(); }

void SignalHandling::stop(bool whole_job) {
  take_inherited_effect(SIGTSTP, whole_job);
  // The SIGCONT that ended the stop needs no answer of its own.
  if (sigismember(&recorded_, SIGCONT) == 1) {
    const sigset_t cont = only(SIGCONT);
    const timespec now = {0, 0};
    while (sigtimedwait(&cont, nullptr, &now) < 0 && errno == EINTR) {
    }
    g_pending[SIGCONT] = 0;
  }
}

void SignalHandling::ignore_interrupts() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &interrupt_);
  sigaction(SIGQUIT, &ignore, &quit_);
}

void SignalHandling::restore_interrupts() {
  sigaction(SIGINT, &interrupt_, nullptr);
  sigaction(SIGQUIT, &quit_, nullptr);
}

}  // namespace rumo
