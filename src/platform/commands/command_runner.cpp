#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/commands/command_runner.h"

extern char** environ;

namespace rumo {

void run_interpreter(const char* interpreter, const std::string& command, const sigset_t& defaults,
                     const sigset_t& mask, Waits& waits) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"), const_cast<char*>("--"),
                  const_cast<char*>(command.c_str()), nullptr};
  pid_t child = -1;
  const int failed = posix_spawnp(&child, interpreter, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return;
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (ended >= 0) {
    // Readable once the child has ended; a signal meanwhile is acted on and the wait goes on.
    while (waits.wait_for(ended, POLLIN, kNoDeadline) == WaitResult::kSignal) {
    }
    close(ended);
  }
  // A kernel without process descriptors is waited for here, its signals taken after.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace rumo
