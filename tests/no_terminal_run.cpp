/*
 * Forks the program under test into a session with no controlling terminal and gathers what it
 * writes to a pipe. Reading stops at end of file, at enough bytes or at the deadline; the child is
 * then reaped, or killed first if it still runs. Input is the caller's descriptor or /dev/null,
 * and open_input can also serve given bytes from a file.
 */
#include "no_terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "polling.h"
#include "tested_rumo.h"

namespace rumo::testing {
namespace {

using std::chrono::steady_clock;

// As a shell reports it: exit 3 gives 3, death by SIGKILL (9) gives 137.
int shell_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

int open_input(const std::optional<std::string>& bytes) {
  if (!bytes) return open("/dev/null", O_RDONLY | O_CLOEXEC);
  char path[] = "/tmp/rumo-input-XXXXXX";
  close(mkstemp(path));
  std::ofstream(path, std::ios::binary) << *bytes;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  // The open descriptor keeps the bytes readable after the name is gone, so nothing is left to
  // clean up.
  unlink(path);
  return fd;
}

Outcome run_without_terminal(const NoTerminalRun& run) {
  std::vector<std::string> args = run.args;
  std::vector<std::string> env = run.env;
  // Must come before argv is filled: inserting moves the strings its pointers refer to.
  args.insert(args.begin(), "rumo");
  std::vector<char*> argv, envp;
  for (auto& arg : args) argv.push_back(arg.data());
  for (auto& variable : env) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const char* const rumo = tested_rumo();
  const int input = run.input >= 0 ? run.input : open_input(std::nullopt);
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the program; the dup2 copies below do
  // not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();
    if (run.sigpipe_ignored) signal(SIGPIPE, SIG_IGN);
    dup2(input, STDIN_FILENO);
    dup2(run.output >= 0 ? run.output : out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    execve(rumo, argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held this writing end, read would never report end of file.
  close(out[1]);
  if (run.input < 0) close(input);
  Outcome outcome;
  const auto until = steady_clock::now() + run.deadline;
  bool ended = false;
  while (!ended && outcome.output.size() < run.enough) {
    pollfd p = {out[0], POLLIN, 0};
    if (poll(&p, 1, milliseconds_left(until)) <= 0) break;
    char chunk[65536];
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n > 0) outcome.output.append(chunk, static_cast<std::size_t>(n));
    ended = n <= 0;
  }
  int wait_status = 0;
  // After end of file this waits for the exit; otherwise it only looks, and 0 means still running.
  pid_t waited = waitpid(pid, &wait_status, ended ? 0 : WNOHANG);
  // The reading end closes before a rumo still running is killed only where
  // the case asks for it: its next write would end it otherwise.
  if (run.close_reader) {
    close(out[0]);
    // Polling another process's end: each pause is short and bounded by the deadline.
    while (waited == 0 && milliseconds_left(until) > 0) {
      poll(nullptr, 0, 10);
      waited = waitpid(pid, &wait_status, WNOHANG);
    }
  }
  if (waited == pid) {
    outcome.status = shell_status(wait_status);
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, &wait_status, 0);
  }
  if (!run.close_reader) close(out[0]);
  return outcome;
}

}  // namespace rumo::testing
