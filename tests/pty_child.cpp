#include "pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "tmux_session.h"

namespace rumo::testing {
namespace {

// The C library's width of a UTF-8 character.
int columns_of(const std::string& character) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  const locale_t previous = uselocale(utf8);
  wchar_t wide = 0;
  std::mbstate_t state{};
  std::mbrtowc(&wide, character.data(), character.size(), &state);
  const int width = wcwidth(wide);
  uselocale(previous);
  freelocale(utf8);
  return width;
}

// In the child that leads the session: forks the job, which returns to go
// on, and stays behind as its shell.
void run_as_job(bool foreground) {
  sigset_t shell_signals, previous;
  sigemptyset(&shell_signals);
  sigaddset(&shell_signals, SIGUSR1);
  sigaddset(&shell_signals, SIGCHLD);
  sigprocmask(SIG_BLOCK, &shell_signals, &previous);
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) _exit(97);
  if (job == 0) {
    setpgid(0, 0);
    if (foreground) tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  setpgid(job, job);
  if (foreground) tcsetpgrp(STDIN_FILENO, job);
  while (true) {
    int signo = 0;
    sigwait(&shell_signals, &signo);
    if (signo == SIGUSR1) tcsetpgrp(STDIN_FILENO, getpgrp());
    int status = 0;
    if (waitpid(job, &status, WNOHANG) == job) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

}  // namespace

PtyChild::PtyChild(Body body, ChildOptions options) : PtyChild(body, std::string(), options) {}

PtyChild::PtyChild(const std::string& program, ChildOptions options) : PtyChild(Body(), program, options) {}

PtyChild::PtyChild(const Body& body, const std::string& program, const ChildOptions& options)
    : job_(options.job != ChildOptions::Job::kNone),
      answer_width_(options.answer_width),
      ambiguous_answer_(options.ambiguous_answer) {
  winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  tcgetattr(slave_, &before_);
  int ended[2];
  if (pipe2(ended, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Or the child's exit would send the parent's pending stdio output too.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    close(master_);
    close(ended[0]);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave_, fd);
    close(slave_);
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm", 1);
    for (const auto& [name, value] : options.env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (options.before) options.before();
    if (job_) run_as_job(options.job == ChildOptions::Job::kForeground);
    std::vector<std::string> args = {"rumo"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (!program.empty()) {
      // The pipe end must outlive the exec, or the child would seem ended at once.
      fcntl(ended[1], F_SETFD, 0);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    try {
      RealClock clock;
      StartUp start = start_up(static_cast<int>(args.size()), argv.data());
      start.process_descriptors = options.process_descriptors;
      RealPlatform platform(start, clock, options.probe_characters);
      body(platform);
      platform.exit_program();
    } catch (...) {
      _exit(99);
    }
  }
  close(ended[1]);
  ended_ = ended[0];
}

PtyChild::~PtyChild() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close_master();
  if (slave_ >= 0) close(slave_);
  if (ended_ >= 0) close(ended_);
}

bool PtyChild::pump(int timeout_ms) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {ended_, POLLIN, 0}};
  poll(fds, 2, timeout_ms);
  if (master_ >= 0 && (fds[0].revents & POLLIN)) {
    char chunk[4096];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n > 0) output_.append(chunk, static_cast<std::size_t>(n));
  }
  // Play the terminal: every cursor report request gets its answer.
  for (std::size_t at; (answer_width_ > 0 || ambiguous_answer_ > 0) &&
                       (at = output_.find("\x1b[6n", answered_)) != std::string::npos;) {
    int width = answer_width_;
    if (ambiguous_answer_ > 0) {
      // The request is the probe row's position, the character, the query.
      const std::size_t glyph = output_.rfind("H", at) + 1;
      width = columns_of(output_.substr(glyph, at - glyph)) == 2 ? 2 : ambiguous_answer_;
    }
    answered_ = at + 4;
    write("\x1b[2;" + std::to_string(1 + width) + "R");
  }
  return !(fds[1].revents & (POLLIN | POLLHUP));
}

bool PtyChild::read_until(std::string_view text, std::size_t from, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (output_.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= until) return false;
    if (!pump(20)) {
      drain();
      return output_.find(text, from) != std::string::npos;
    }
  }
  return true;
}

bool PtyChild::wait_for(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until || !pump(20)) return done();
  }
  return true;
}

void PtyChild::write(std::string_view bytes) {
  if (master_ >= 0 && ::write(master_, bytes.data(), bytes.size()) < 0) throw std::runtime_error("write");
}

void PtyChild::signal(int signo) { kill(job_ ? job_pid() : pid_, signo); }

pid_t PtyChild::job_pid() const {
  std::istringstream children(read_file("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children"));
  pid_t job = -1;
  children >> job;
  return job;
}

bool PtyChild::job_stopped() const {
  const std::string stat = read_file("/proc/" + std::to_string(job_pid()) + "/stat");
  const std::size_t after_name = stat.rfind(')');
  return after_name != std::string::npos && stat.compare(after_name, 3, ") T") == 0;
}

bool PtyChild::take_foreground_back() {
  kill(pid_, SIGUSR1);
  // The master side tells the foreground group of the terminal.
  return wait_for([&] { return tcgetpgrp(master_) == pid_; });
}

int PtyChild::wait_exit(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (pump(20)) {
    if (std::chrono::steady_clock::now() >= until) return -1;
  }
  drain();
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

int PtyChild::wait_exit_unread(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (true) {
    pollfd p = {ended_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) break;
    if (std::chrono::steady_clock::now() >= until) return -1;
  }
  return wait_exit(deadline);
}

void PtyChild::drain() {
  while (master_ >= 0) {
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    char chunk[4096];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) break;
    output_.append(chunk, static_cast<std::size_t>(n));
  }
}

termios PtyChild::settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

int PtyChild::unread_input() const {
  int count = 0;
  ioctl(slave_, FIONREAD, &count);
  return count;
}

int PtyChild::unread_output() const {
  int count = 0;
  ioctl(master_, FIONREAD, &count);
  return count;
}

bool PtyChild::wait_for_unread_output(int count, std::chrono::milliseconds deadline) const {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (unread_output() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    poll(nullptr, 0, 20);
  }
  return true;
}

bool PtyChild::wait_until_asleep(std::chrono::milliseconds deadline) const {
  constexpr int kLooksAsleep = 10;
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (int asleep = 0; asleep < kLooksAsleep;) {
    if (std::chrono::steady_clock::now() >= until) return false;
    const std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
    const std::size_t after_name = stat.rfind(')');
    asleep = after_name != std::string::npos && stat.compare(after_name, 3, ") S") == 0 ? asleep + 1 : 0;
    poll(nullptr, 0, 10);
  }
  return true;
}

bool PtyChild::read_until_unread_input(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (unread_input() == 0) {
    if (std::chrono::steady_clock::now() >= until || !pump(20)) return false;
  }
  return true;
}

void PtyChild::close_master() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] &&
         a.c_cc[VINTR] == b.c_cc[VINTR];
}

bool is_raw(const termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & (IXON | IXOFF)) && t.c_cc[VMIN] == 0 &&
         t.c_cc[VTIME] == 0;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool exited_with(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

bool killed_by(int status, int signo) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signo; }

void echo_keys_until_q(RealPlatform& p) {
  p.write_stdout("ready");
  while (true) {
    p.pace_tick();
    if (!p.poll_key()) continue;
    p.write_stdout("[" + std::to_string(p.last_key()) + "]");
    if (p.last_key() == 'q') return;
  }
}

}  // namespace rumo::testing
