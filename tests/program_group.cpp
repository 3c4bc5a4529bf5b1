/*
 * Forks each program into a process group of its own, under the stored environment and prefix, and
 * ends that group through the leader's process id. A program from start keeps running, its id
 * recorded for the destructor, while run and output_of wait for theirs through finish. All of them
 * go through spawn, which finds the file before it forks. A leader is waited for without being
 * reaped, since its id must go on naming the group until the last kill is sent.
 */
#include "program_group.h"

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

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How long a program has to end after SIGTERM before it is killed.
constexpr milliseconds kGrace{5000};

// The "=" belongs to the match, so PATH does not find PATHEXT=x. The first match wins, also over
// one that add_variable appends later.
std::string value_of(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& variable : env) {
    if (variable.starts_with(name + "=")) return variable.substr(name.size() + 1);
  }
  return "";
}

// Whether the process has ended, leaving it unreaped, so that its id still
// names its group.
bool has_ended(pid_t pid) {
  // With WNOHANG waitid returns 0 also while the child still runs and leaves si_pid at 0, so the
  // id is compared as well.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool wait_ended(pid_t pid, milliseconds deadline) {
  return poll_until([pid] { return has_ended(pid); }, deadline);
}

// A death by signal becomes 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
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
  // Sent even when the leader ended in time, as its children may have outlived SIGTERM.
  kill(-leader, SIGKILL);
  reap(leader);
}

}  // namespace

std::string find_program(const std::string& name, const std::string& folders) {
  if (name.find('/') != std::string::npos) return name;
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    // An empty entry means the current folder: for ":/bin" and "ls" it tries ./ls, then /bin/ls.
    const std::string file = (folder.empty() ? "." : folder) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

ProgramGroup::ProgramGroup(std::vector<std::string> env, std::vector<std::string> prefix)
    : env_(std::move(env)), prefix_(std::move(prefix)) {}

ProgramGroup::~ProgramGroup() {
  for (auto leader = groups_.rbegin(); leader != groups_.rend(); ++leader) end_group(*leader);
}

void ProgramGroup::start(const std::vector<std::string>& argv, const std::string& log, int kept) {
  const int output = log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // One descriptor for both streams shares one file offset, so output and errors do not overwrite
  // each other.
  groups_.push_back(spawn(argv, output, output, kept));
  if (output >= 0) close(output);
}

std::optional<int> ProgramGroup::finish(pid_t pid, milliseconds deadline) const {
  if (!wait_ended(pid, deadline)) {
    // Killed first, because reap waits without a limit.
    kill(-pid, SIGKILL);
    reap(pid);
    return std::nullopt;
  }
  return reap(pid);
}

std::optional<int> ProgramGroup::run(const std::vector<std::string>& argv, milliseconds deadline) const {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = spawn(argv, null, -1, -1);
  close(null);
  return finish(pid, deadline);
}

std::optional<std::string> ProgramGroup::output_of(const std::vector<std::string>& argv, milliseconds deadline) const {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = spawn(argv, ends[1], -1, -1);
  // While the parent holds a write end, read never meets the end of the pipe.
  close(ends[1]);
  std::string output;
  const auto until = steady_clock::now() + deadline;
  while (true) {
    pollfd p = {ends[0], POLLIN, 0};
    if (poll(&p, 1, milliseconds_left(until)) <= 0) break;
    char chunk[4096];
    const ssize_t n = read(ends[0], chunk, sizeof chunk);
    if (n <= 0) break;
    output.append(chunk, static_cast<std::size_t>(n));
  }
  close(ends[0]);
  // Reading and ending share one deadline: after 3 of 10 seconds spent reading, 7 are left.
  const std::optional<int> status = finish(pid, std::chrono::duration_cast<milliseconds>(until - steady_clock::now()));
  // An empty optional is unequal to 0 too, so a timeout also gives nothing.
  if (status != 0) return std::nullopt;
  return output;
}

pid_t ProgramGroup::spawn(const std::vector<std::string>& argv, int output, int error, int kept) const {
  std::vector<std::string> args = prefix_;
  args.insert(args.end(), argv.begin(), argv.end());
  // With a prefix this finds the prefix's program, and argv's own name is passed on as a plain
  // argument.
  const std::string file = find_program(args.at(0), value_of(env_, "PATH"));
  if (file.empty()) throw std::runtime_error("no program " + args[0] + " on PATH: is its package installed?");
  std::vector<std::string> env = env_;
  std::vector<char*> args_p, env_p;
  // The pointers are taken once the vectors have stopped growing, since growth would move the
  // strings.
  for (std::string& arg : args) args_p.push_back(arg.data());
  for (std::string& variable : env) env_p.push_back(variable.data());
  args_p.push_back(nullptr);
  env_p.push_back(nullptr);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setpgid(0, 0);
    // The copies dup2 makes lose close-on-exec and survive execve, while the originals close.
    dup2(input, STDIN_FILENO);
    if (output >= 0) dup2(output, STDOUT_FILENO);
    if (error >= 0) dup2(error, STDERR_FILENO);
    if (kept >= 0) fcntl(kept, F_SETFD, 0);
    execve(file.c_str(), args_p.data(), env_p.data());
    // _exit, unlike exit, does not flush the stdio buffers copied from the parent a second time.
    _exit(127);
  }
  // As the child does, so that the group is there whichever runs first.
  setpgid(pid, pid);
  close(input);
  return pid;
}

}  // namespace rumo::testing
