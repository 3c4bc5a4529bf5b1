/*
 * Runs a program on the slave side of a new pseudo-terminal while this side holds the master,
 * through which input is typed and output is gathered. Everything read is appended to one buffer
 * that is never cut, so each wait searches all output since the start. Stopping the process reaps
 * it and clears its id, which keeps the destructor from signalling it again.
 */
#include "pty_process.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace rumo::testing {

PtyProcess::PtyProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env) {
  // These strings must outlive the pointer arrays below, and all of it is built before the fork so
  // that the child has only to call execve.
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  struct winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

PtyProcess::~PtyProcess() {
  if (pid_ > 0) stop(SIGKILL);
  if (master_ >= 0) close(master_);
}

bool PtyProcess::read_until(const std::string& text, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (output_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // On a timeout, what has been read stays in output_ for the test to print.
    if (left.count() <= 0) return false;
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void PtyProcess::write(const std::string& bytes) {
  if (::write(master_, bytes.data(), bytes.size()) < 0) throw std::runtime_error("write to pty");
}

int PtyProcess::stop(int signo) {
  int status = 0;
  if (pid_ > 0) {
    kill(pid_, signo);
    waitpid(pid_, &status, 0);
    // A second stop, or the destructor after it, then sends nothing and returns 0.
    pid_ = -1;
  }
  return status;
}

}  // namespace rumo::testing
