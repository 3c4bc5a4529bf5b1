// One command line run through a command interpreter, as a child process
// the platform watches while it runs, in a process group of its own: a
// signal passed on reaches every process the command started, and no
// signal meant for the command reaches the program that ran it.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace rumo {

class RunningCommand {
 public:
  enum class State { kRunning, kStopped, kEnded };

  // Starts `interpreter` (looked up on PATH when it holds no "/") with the
  // arguments "-c", "--" and `command`, with `defaults` at their default
  // disposition and `mask` as its signal mask. With `foreground_fd` not
  // below 0, its group is made the foreground group of that terminal before
  // the interpreter starts. With `process_descriptors`, the end is watched
  // through a process descriptor where the kernel has them; otherwise only
  // SIGCHLD tells of it.
  RunningCommand(const char* interpreter, const std::string& command, const sigset_t& defaults, const sigset_t& mask,
                 int foreground_fd, bool process_descriptors);
  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // Readable once the command has ended; -1 when there is no such
  // descriptor (it never started, or process descriptors are not used).
  int ended_fd() const { return ended_fd_; }
  // The command's process group; -1 when it never started.
  pid_t group() const { return pid_; }
  // Looks without waiting. A stop is told once for each time it stops; an
  // ended command has been reaped, and one that never started has ended.
  State state();
  // To every process of the command, followed by SIGCONT, so that a stopped
  // one takes it too.
  void signal(int signo) const;
  // Stops the command's group, as the stop key would.
  void stop() const;
  // Continues the command's group, after it or this program was stopped,
  // with the foreground of `foreground_fd`'s terminal where that is not
  // below 0.
  void resume(int foreground_fd) const;

  // Async-signal-safe, for a way out that a crash handler takes: the command
  // running, if one is, gets SIGTERM as a signal passed on, and is waited for
  // until `until_ns` on the real monotonic clock. Its group once it has
  // ended; -1 when none ran or it still runs.
  static pid_t end_from_handler(std::int64_t until_ns);

 private:
  pid_t pid_ = -1;
  int ended_fd_ = -1;
  bool ended_ = false;
};

}  // namespace rumo
