/*
 * Starts a private tmux server as a direct child and drives it by running tmux again as a client
 * on the same socket. The constructor makes the folder, builds the environment, forks and waits
 * for the socket, so that later commands find a server. new_window and split_right go through
 * pane_from, which has tmux print the new pane's id and pid; capture calls command directly. stop
 * undoes the set-up, called by the destructor or by fail.
 */
#include "tmux_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace rumo_bench {
namespace {

using rumo::testing::monotonic_seconds;

constexpr const char* kPaneFormat = "#{pane_id} #{pane_pid}";
constexpr double kServerStartTimeout = 5;  // seconds

struct Output {
  int status = 0;
  std::string text;  // standard output and standard error, in one
};

// This program's environment with the overrides applied.
std::vector<std::string> merged_environment(const rumo::testing::Environment& overrides) {
  // Keyed by name, so that an override replaces the inherited entry instead of standing beside it;
  // an override without a value removes the entry.
  std::map<std::string, std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    entries[std::string(text.substr(0, text.find('=')))] = text;
  }
  for (const auto& [name, value] : overrides) {
    if (value) {
      entries[name] = name + "=" + *value;
    } else {
      entries.erase(name);
    }
  }
  std::vector<std::string> merged;
  for (auto& [name, text] : entries) merged.push_back(text);
  return merged;
}

// The null-ended array that exec and spawn take. It points into texts, which must outlive it and
// stay unchanged while it is in use.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Runs a program to its end with empty input and gathers both its output streams through one pipe.
// A program that cannot be started throws; one that fails is left to the caller to judge by
// status.
Output run(std::vector<std::string> argv, std::vector<std::string>& env) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The pipe's own descriptors close on exec; the copies made here do not, so the program holds
  // the pipe only as 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end open, read_all would never see the end of the output.
  close(out[1]);
  if (error != 0) {
    close(out[0]);
    throw std::runtime_error(std::string("cannot run ") + args[0] + ": " + std::strerror(error));
  }
  Output result;
  // Read before waiting: a program that fills the pipe blocks until it is read, and would never
  // exit.
  result.text = read_all(out[0]);
  close(out[0]);
  while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

}  // namespace

TmuxServer::TmuxServer(const rumo::testing::Environment& env, int columns, int rows) : columns_(columns), rows_(rows) {
  std::string folder = (std::filesystem::temp_directory_path() / "rumo-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot make a folder for tmux's socket");
  folder_ = folder;
  socket_ = folder_ + "/socket";
  rumo::testing::Environment overrides = env;
  overrides["TMUX"] = std::nullopt;  // the server is not one the caller may sit in
  env_ = merged_environment(overrides);

  // The server runs as a child of this program, not as a daemon, and ends
  // with it, however it ends: so do the programs in its panes, on the hangup.
  std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", "/dev/null", "-D"};
  // Both arrays are built before the fork, so that the child has nothing to allocate before it
  // execs.
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env_);
  const pid_t parent = getpid();
  server_ = fork();
  if (server_ < 0) fail("fork failed");
  if (server_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal will come; a changed parent id shows
    // that, and the child leaves at once.
    if (getppid() != parent) _exit(1);
    const int null_fd = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null_fd, fd);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  const double give_up = monotonic_seconds() + kServerStartTimeout;
  std::error_code error;
  while (!std::filesystem::is_socket(socket_, error)) {
    if (waitpid(server_, nullptr, WNOHANG) == server_) {
      // waitpid has already reaped the child, so stop must neither signal that pid nor wait for
      // it.
      server_ = -1;
      fail("tmux did not start (is it installed?)");
    }
    if (monotonic_seconds() > give_up) fail("tmux made no socket");
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}

TmuxServer::~TmuxServer() { stop(); }

// A constructor that throws gets no destructor call, so the server and the folder are cleared away
// here first.
void TmuxServer::fail(const std::string& problem) {
  stop();
  throw std::runtime_error(problem);
}

void TmuxServer::stop() {
  // After a failed fork server_ is -1, and kill with -1 would signal every process this one may
  // signal.
  if (server_ > 0) {
    kill(server_, SIGTERM);
    while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  server_ = -1;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string TmuxServer::command(std::vector<std::string> args) {
  // These five words go in front, which puts tmux's own command name at args[5] for the error
  // text.
  args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
  const Output output = run(args, env_);
  if (!WIFEXITED(output.status) || WEXITSTATUS(output.status) != 0) {
    throw std::runtime_error("tmux " + args[5] + " failed: " + output.text);
  }
  return output.text;
}

Pane TmuxServer::pane_from(std::vector<std::string> args, const std::vector<std::string>& argv) {
  // The options must precede the program's words, as tmux takes everything from the first of those
  // on as the program and its arguments.
  args.insert(args.end(), {"-P", "-F", kPaneFormat});
  args.insert(args.end(), argv.begin(), argv.end());
  const std::string line = command(args);
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) throw std::runtime_error("tmux named no pane: " + line);
  // From "%3 4711" and a newline come the id "%3" and the pid 4711; std::stol stops at the
  // newline.
  return {line.substr(0, blank), static_cast<pid_t>(std::stol(line.substr(blank + 1)))};
}

Pane TmuxServer::new_window(const std::vector<std::string>& argv) {
  // The windows after the first take the session's size: it has no client.
  if (has_session_) return pane_from({"new-window", "-d"}, argv);
  has_session_ = true;
  return pane_from({"new-session", "-d", "-x", std::to_string(columns_), "-y", std::to_string(rows_)}, argv);
}

Pane TmuxServer::split_right(const Pane& beside, const std::vector<std::string>& argv, int columns) {
  return pane_from({"split-window", "-d", "-h", "-l", std::to_string(columns), "-t", beside.id}, argv);
}

std::string TmuxServer::capture(const Pane& pane) { return command({"capture-pane", "-p", "-t", pane.id}); }

}  // namespace rumo_bench
