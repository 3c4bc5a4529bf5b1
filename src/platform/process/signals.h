// The signals the program handles. They are blocked at all times but inside
// the platform's one wait, whose open mask lets them in; their handlers only
// record what came, and the program acts on it after the wait. The crash
// signals are never blocked: their handler, on a stack of its own, gives the
// terminal back itself before the signal takes its course.
#pragma once

#include <signal.h>

#include <array>
#include <vector>

namespace rumo {

// Every signal whose default action ends the process and that can be caught,
// SIGPIPE aside: 1 to SIGRTMAX, the real-time ones from the run-time SIGRTMIN.
std::vector<int> terminating_signals();
// Of those, the ones a fault of the program raises: their handler gives the
// terminal back itself, with no wait.
bool is_crash_signal(int signo);

class SignalHandling {
 public:
  // Each signal keeps an inherited ignore. With the default inherited:
  // SIGPIPE ignored; the crash signals caught; the other terminating ones,
  // SIGTSTP, SIGCONT and SIGWINCH recorded; SIGINT sets the break flag until
  // break checking is enabled. SIGCHLD is recorded, stops of a child
  // included, whatever was inherited: a child that stops or ends wakes the
  // wait. `on_crash` runs in the crash handler and must be
  // async-signal-safe. A call that failed is told by failed_call().
  explicit SignalHandling(void (*on_crash)());
  // Puts back the dispositions and the mask found.
  ~SignalHandling();
  SignalHandling(const SignalHandling&) = delete;
  SignalHandling& operator=(const SignalHandling&) = delete;

  // The name of the first call of the set-up that failed, with errno then
  // in failed_errno(); nullptr when none did.
  const char* failed_call() const { return failed_call_; }
  int failed_errno() const { return failed_errno_; }

  // The mask for the one wait: the one found, less every recorded signal.
  const sigset_t& open_mask() const { return open_mask_; }

  // SIGINT back to its inherited effect: recorded and then given that effect.
  void enable_break_checking();
  bool break_flag() const;
  void clear_break_flag();

  // A recorded signal, and forgets it: the ending ones first, then SIGTSTP,
  // SIGCONT, SIGWINCH and SIGCHLD; 0 when none is left. `ending_only`
  // leaves the last four.
  int take_pending(bool ending_only = false);
  // Gives `signo` its inherited effect, sent to this process, or with
  // `to_group` to its whole process group; returns only when that does not
  // end the program.
  void take_inherited_effect(int signo, bool to_group = false);
  // A stop would stop the program: SIGTSTP was not inherited ignored, and
  // its group is not orphaned.
  bool can_stop() const;
  // Stops the process as a default SIGTSTP does, or with `whole_job` its
  // process group, as the stop key stops a job; returns once continued,
  // with the SIGCONT that continued it taken.
  void stop(bool whole_job = false);

  // SIGINT and SIGQUIT ignored, as while another program runs; and back.
  void ignore_interrupts();
  void restore_interrupts();

  // The signals a child must start with at their default disposition, and
  // the signal mask this program started with.
  const sigset_t& child_defaults() const { return installed_; }
  const sigset_t& start_mask() const { return start_mask_; }

 private:
  void install(int signo, void (*handler)(int), int flags);
  // Notes the first call of the set-up that failed.
  void check(int result, const char* call);

  // Every disposition as found, by signal number.
  std::array<struct sigaction, _NSIG> inherited_{};
  sigset_t installed_;  // the signals given a handler or an ignore here
  sigset_t recorded_;
  struct sigaction interrupt_ {
  }, quit_{};  // while interrupts are ignored
  sigset_t start_mask_;
  sigset_t open_mask_;
  stack_t alternate_stack_{};
  stack_t previous_stack_{};
  const char* failed_call_ = nullptr;
  int failed_errno_ = 0;
};

}  // namespace rumo
