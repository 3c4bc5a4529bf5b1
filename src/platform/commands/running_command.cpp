#include "platform/commands/running_command.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/terminal_modes.h"
#include "platform/time/clock.h"

extern char** environ;

namespace rumo {
namespace {

// The group that posix_spawn gives the child when told 0: one of its own,
// numbered as the child.
constexpr pid_t kOwnGroup = 0;

// How often a crash handler looks whether the command has ended.
constexpr int kEndLookEveryMs = 10;

// The command that runs now, for a crash handler; -1 while none does.
volatile sig_atomic_t g_running = -1;

}  // namespace

RunningCommand::RunningCommand(const char* interpreter, const std::string& command, const sigset_t& defaults,
                               const sigset_t& mask, int foreground_fd, bool process_descriptors) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setpgroup(&attributes, kOwnGroup);
  // The child takes the foreground itself, with every signal blocked, before
  // it can read the terminal: done afterwards by this program, a read that
  // came first would stop it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (foreground_fd >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, foreground_fd);
  char* argv[] = {const_cast<char*>(interpreter),
                  const_cast<char*>("-c"),
                  const_cast<char*>("--"),
                  const_cast<char*>(command.c_str()),
                  nullptr};
  const int failed = posix_spawnp(&pid_, interpreter, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    pid_ = -1;
    ended_ = true;
    return;
  }
  if (process_descriptors) ended_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  g_running = pid_;
}

RunningCommand::~RunningCommand() {
  g_running = -1;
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
  g_running = -1;
  return State::kEnded;
}

// The group may outlive the interpreter that leads it.
void RunningCommand::signal(int signo) const {
  if (pid_ < 0) return;
  kill(-pid_, signo);
  kill(-pid_, SIGCONT);
}

void RunningCommand::stop() const {
  if (!ended_) kill(-pid_, SIGTSTP);
}

void RunningCommand::resume(int foreground_fd) const {
  if (ended_) return;
  if (foreground_fd >= 0) set_foreground_group(foreground_fd, pid_);
  kill(-pid_, SIGCONT);
}

pid_t RunningCommand::end_from_handler(std::int64_t until_ns) {
  const pid_t pid = g_running;
  if (pid <= 0) return -1;
  const int saved_errno = errno;
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);
  pid_t reported;
  while ((reported = waitpid(pid, nullptr, WNOHANG)) == 0 && monotonic_now_ns() < until_ns) {
    poll(nullptr, 0, kEndLookEveryMs);
  }
  errno = saved_errno;
  return reported == 0 ? -1 : pid;
}

}  // namespace rumo
