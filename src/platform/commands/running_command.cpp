#include "platform/commands/running_command.h"

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace rumo {

RunningCommand::RunningCommand(const char* interpreter, const std::string& command, const sigset_t& defaults,
                               const sigset_t& mask, bool process_descriptors) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"), const_cast<char*>("--"),
                  const_cast<char*>(command.c_str()), nullptr};
  const int failed = posix_spawnp(&pid_, interpreter, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    pid_ = -1;
    ended_ = true;
    return;
  }
  if (process_descriptors) ended_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

RunningCommand::~RunningCommand() {
  if (ended_fd_ >= 0) close(ended_fd_);
}

RunningCommand::State RunningCommand::state() {
  if (ended_) return State::kEnded;
  int status = 0;
  pid_t reported;
  while ((reported = waitpid(pid_, &status, WNOHANG | WUNTRACED)) < 0 && errno == EINTR) {
  }
  if (reported == 0) return State::kRunning;
  if (reported > 0 && WIFSTOPPED(status)) return State::kStopped;
  // Ended, or gone without a trace to reap.
  ended_ = true;
  return State::kEnded;
}

void RunningCommand::signal(int signo) const {
  if (!ended_) kill(pid_, signo);
}

}  // namespace rumo
