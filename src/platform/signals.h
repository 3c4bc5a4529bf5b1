// The signals the program handles. Handlers only record what came; the
// program acts on it at its next check, except on a crash, where the handler
// itself gives the terminal back before the signal takes its course.
#pragma once

#include <signal.h>

#include <array>
#include <span>

#include "platform/terminal.h"

namespace rumo {

class SignalHandling {
 public:
  // SIGPIPE ignored; SIGTERM, SIGHUP, SIGQUIT, SIGTSTP and SIGCONT recorded,
  // crash signals caught, each only when its inherited disposition is the
  // default; SIGINT sets the break flag until break checking is enabled.
  SignalHandling();
  SignalHandling(const SignalHandling&) = delete;
  SignalHandling& operator=(const SignalHandling&) = delete;

  // SIGINT back to its inherited effect: recorded and then given that effect.
  void enable_break_checking();
  bool break_flag() const;
  void clear_break_flag();

  // A recorded signal, and forgets it: the ending ones first, then SIGTSTP,
  // then SIGCONT; 0 when none is left. `ending_only` leaves the last two.
  int take_pending(bool ending_only = false);
  // Gives `signo` its inherited effect; returns only when that does not end
  // the program.
  void take_inherited_effect(int signo);
  // Stops the process as a default SIGTSTP does; returns once continued.
  void stop();

  // What a crash handler puts back while the terminals are taken: these
  // settings and, when `screen_fd` is not -1, the give-back bytes there.
  void arm_crash_give_back(std::span<const SavedTerminal> terminals, int screen_fd);
  void set_terminal_taken(bool taken);

  // SIGINT and SIGQUIT ignored, as while another program runs; and back.
  void ignore_interrupts();
  void restore_interrupts();

  // The signals a child must start with at their default disposition, and
  // the signal mask this program started with.
  const sigset_t& child_defaults() const { return child_defaults_; }
  const sigset_t& start_mask() const { return start_mask_; }

 private:
  struct Inherited {
    int signo;
    struct sigaction action;
  };
  const struct sigaction& inherited(int signo) const;
  bool inherited_default(int signo) const { return inherited(signo).sa_handler == SIG_DFL; }

  // The recorded signals, SIGPIPE and the crash signals.
  std::array<Inherited, 12> inherited_{};
  struct sigaction interrupt_ {
  }, quit_{};  // while interrupts are ignored
  sigset_t child_defaults_;
  sigset_t start_mask_;
};

}  // namespace rumo
