#include "x_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <utility>

#include "polling.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A small desktop's screen.
const std::string kScreen = "1024x768x24";
constexpr milliseconds kServerStart{10000};
// How long a program has to end after SIGTERM before it is killed.
constexpr milliseconds kGrace{5000};

std::string value_of(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& variable : env) {
    if (variable.starts_with(name + "=")) return variable.substr(name.size() + 1);
  }
  return "";
}

// Whether the process has ended, leaving it unreaped, so that its id still
// names its group.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool wait_ended(pid_t pid, milliseconds deadline) {
  return poll_until([pid] { return has_ended(pid); }, deadline);
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the leader started goes with it: what is left of the group once the
// leader has ended, or the grace has passed, is killed before the leader is
// reaped.
void end_group(pid_t leader) {
  kill(-leader, SIGTERM);
  wait_ended(leader, kGrace);
  kill(-leader, SIGKILL);
  reap(leader);
}

}  // namespace

std::string find_program(const std::string& name, const std::string& folders) {
  if (name.find('/') != std::string::npos) return name;
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    const std::string file = (folder.empty() ? "." : folder) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

XSession::XSession(std::vector<std::string> env, const std::string& server_log) : env_(std::move(env)) {
  int number[2];
  if (pipe2(number, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const int log = open(server_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t server =
      spawn({"Xvfb", "-displayfd", std::to_string(number[1]), "-nolisten", "tcp", "-noreset", "-screen", "0", kScreen},
            log, log, number[1]);
  close(log);
  close(number[1]);
  // The server writes the number, and a line end, once it takes clients.
  std::string said;
  const auto until = steady_clock::now() + kServerStart;
  while (!said.ends_with('\n')) {
    pollfd p = {number[0], POLLIN, 0};
    char chunk[16];
    if (poll(&p, 1, milliseconds_left(until)) <= 0) break;
    const ssize_t n = read(number[0], chunk, sizeof chunk);
    if (n <= 0) break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  close(number[0]);
  if (!said.ends_with('\n')) {
    end_group(server);
    throw std::runtime_error("Xvfb gave no display number; it said:\n" + read_file(server_log));
  }
  said.pop_back();
  groups_.push_back(server);
  display_ = ":" + said;
  env_.push_back("DISPLAY=" + display_);
}

XSession::~XSession() {
  for (auto leader = groups_.rbegin(); leader != groups_.rend(); ++leader) end_group(*leader);
}

void XSession::start(const std::vector<std::string>& argv) { groups_.push_back(spawn(argv, -1, -1, -1)); }

std::optional<int> XSession::run(const std::vector<std::string>& argv, milliseconds deadline) const {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = spawn(argv, null, -1, -1);
  close(null);
  if (!wait_ended(pid, deadline)) {
    kill(-pid, SIGKILL);
    reap(pid);
    return std::nullopt;
  }
  return reap(pid);
}

pid_t XSession::spawn(const std::vector<std::string>& argv, int output, int error, int kept) const {
  const std::string file = find_program(argv.at(0), value_of(env_, "PATH"));
  if (file.empty()) throw std::runtime_error("no program " + argv[0] + " on PATH: is its package installed?");
  std::vector<std::string> args = argv;
  std::vector<std::string> env = env_;
  std::vector<char*> args_p, env_p;
  for (std::string& arg : args) args_p.push_back(arg.data());
  for (std::string& variable : env) env_p.push_back(variable.data());
  args_p.push_back(nullptr);
  env_p.push_back(nullptr);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setpgid(0, 0);
    dup2(input, STDIN_FILENO);
    if (output >= 0) dup2(output, STDOUT_FILENO);
    if (error >= 0) dup2(error, STDERR_FILENO);
    if (kept >= 0) fcntl(kept, F_SETFD, 0);
    execve(file.c_str(), args_p.data(), env_p.data());
    _exit(127);
  }
  // As the child does, so that the group is there whichever runs first.
  setpgid(pid, pid);
  close(input);
  return pid;
}

}  // namespace rumo::testing
