// One command line run through a command interpreter, as a child process
// the platform watches while it runs.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace rumo {

class RunningCommand {
 public:
  enum class State { kRunning, kStopped, kEnded };

  // Starts `interpreter` (looked up on PATH when it holds no "/") with the
  // arguments "-c", "--" and `command`, with `defaults` at their default
  // disposition and `mask` as its signal mask. With `process_descriptors`,
  // the end is watched through a process descriptor where the kernel has
  // them; otherwise only SIGCHLD tells of it.
  RunningCommand(const char* interpreter, const std::string& command, const sigset_t& defaults,
                 const sigset_t& mask, bool process_descriptors);
  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // Readable once the command has ended; -1 when there is no such
  // descriptor (it never started, or process descriptors are not used).
  int ended_fd() const { return ended_fd_; }
  // Looks without waiting. A stop is told once for each time it stops; an
  // ended command has been reaped, and one that never started has ended.
  State state();
  void signal(int signo) const;

 private:
  pid_t pid_ = -1;
  int ended_fd_ = -1;
  bool ended_ = false;
};

}  // namespace rumo
