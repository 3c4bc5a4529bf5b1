/*
 * Starts the interpreter as a child with its own signal settings, then blocks until that child has
 * been reaped, handing each interruption of the wait to the caller's callback.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/command_runner.h"

extern char** environ;

namespace rumo {

void run_interpreter(const char* interpreter, const std::string& command, const sigset_t& defaults,
                     const sigset_t& mask, const std::function<void()>& on_interrupt) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  // The "--" ends the interpreter's options, so a command that begins with "-" is still taken as
  // the command.
  char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"), const_cast<char*>("--"),
                  const_cast<char*>(command.c_str()), nullptr};
  pid_t child = -1;
  const int failed = posix_spawnp(&child, interpreter, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return;
  int status = 0;
  // Only EINTR resumes the wait; another error returns with no status to report.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return;
    on_interrupt();
  }
}

}  // namespace rumo
