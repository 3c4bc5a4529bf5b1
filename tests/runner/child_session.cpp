/*
 * Forks a child onto a pseudo-terminal or a pipe and drives it from the parent by polling. Two
 * further pipes carry control: one tells the constructor that the exec or the body has begun, the
 * other, ended_, closes once the child is gone. The waits that read go through pump_once and
 * read_once, which stores the bytes, feeds the pattern watches and answers width queries, so the
 * terminal is played only while the parent reads. For a job, pid_ is a small shell and the program
 * is its child, looked up in /proc. wait_exit reaps the child and fills report_, which later calls
 * return again.
 */
#include "child_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rumo::testing {
namespace {

// The row a probe request drew its character on, by the position that came
// before it; the second where that cannot be told.
int probe_row(const std::string& output, std::size_t request) {
  constexpr int kUsualRow = 2;
  if (request == 0) return kUsualRow;
  // Searching back from the byte before the query skips the query's own escape. In "\x1b[2;1H", a
  // two-byte character and the query, request is 8, the search finds 0, and atoi reads "2" and
  // stops at the semicolon.
  const std::size_t position = output.rfind("\x1b[", request - 1);
  if (position == std::string::npos) return kUsualRow;
  const int row = std::atoi(output.c_str() + position + 2);
  return row > 0 ? row : kUsualRow;
}
// Waits that read also look at the time, and at what their caller waits
// for, at least this often.
constexpr double kPollInterval = 0.02;  // seconds
constexpr int kBodyThrew = 99;
constexpr int kCannotRun = 127;

double seconds(std::chrono::milliseconds duration) { return std::chrono::duration<double>(duration).count(); }

// A file that cannot be opened gives an empty string, which the /proc readers below take as a
// process that is not there.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The C library's width of a UTF-8 character.
int columns_of(const std::string& character) {
  // mbrtowc and wcwidth follow the locale's character type, so UTF-8 is set for this thread alone
  // and the earlier locale put back before the new one is freed.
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

void make_pipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
}

// In the child that leads the session: forks the job, which returns to go
// on, and stays behind as its shell, which closes `not_the_shells` first.
void run_as_job(bool foreground, int not_the_shells) {
  // Blocked before the fork, so that a job that ends at once, or an early SIGUSR1, stays pending
  // until sigwait takes it.
  sigset_t shell_signals, previous;
  sigemptyset(&shell_signals);
  sigaddset(&shell_signals, SIGUSR1);
  sigaddset(&shell_signals, SIGCHLD);
  sigprocmask(SIG_BLOCK, &shell_signals, &previous);
  // tcsetpgrp called from a background group would otherwise stop the caller with SIGTTOU. An
  // ignored signal stays ignored across exec, so the job restores the default before it goes on.
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) _exit(97);
  if (job == 0) {
    // Both sides set the group and the foreground, since either may run first after the fork and
    // neither may go on before it is done.
    setpgid(0, 0);
    if (foreground) tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  // This is the write end of the start pipe: held open here, it would keep the constructor waiting
  // in read for as long as the shell lives.
  close(not_the_shells);
  setpgid(job, job);
  if (foreground) tcsetpgrp(STDIN_FILENO, job);
  while (true) {
    int signo = 0;
    sigwait(&shell_signals, &signo);
    if (signo == SIGUSR1) tcsetpgrp(STDIN_FILENO, getpgrp());
    int status = 0;
    // SIGCHLD also comes when the job merely stops, and SIGUSR1 while it still runs; WNOHANG then
    // returns 0 and the loop goes on. A job killed by signal 9 makes the shell exit with 137.
    if (waitpid(job, &status, WNOHANG) == job) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

}  // namespace

double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

char state_of(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  // The process name stands in parentheses and may itself hold spaces or parentheses, so the last
  // ") " is the one that ends it: "42 (a) b) S 1" gives 'S'.
  const std::size_t after_name = stat.rfind(") ");
  return after_name == std::string::npos || after_name + 2 >= stat.size() ? 0 : stat[after_name + 2];
}

bool signal_pending(pid_t pid, int signo) {
  std::istringstream status(read_text("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
    // The masks are hexadecimal with signal n at bit n - 1: SIGUSR1, 10, is bit 9, or 200. One
    // line covers the main thread, the other the whole process.
    if ((std::stoull(line.substr(line.find(':') + 1), nullptr, 16) >> (signo - 1) & 1) != 0) return true;
  }
  return false;
}

ChildSession::ChildSession(const std::string& program, const SessionOptions& options)
    : ChildSession(nullptr, program, options) {}

ChildSession::ChildSession(const std::function<void()>& body, const SessionOptions& options)
    : ChildSession(body, std::string(), options) {}

ChildSession::ChildSession(const std::function<void()>& body, const std::string& program, const SessionOptions& options)
    : job_(options.job != SessionOptions::Job::kNone),
      // A pipe has no terminal to answer from.
      answer_width_(options.output == SessionOptions::Output::kPty ? options.answer_width : 0),
      ambiguous_answer_(options.output == SessionOptions::Output::kPty ? options.ambiguous_answer : 0),
      keep_output_(options.keep_output),
      keep_arrivals_(options.keep_arrivals) {
  // For a pipe the answer has already been set to 0 above, so only a pseudo-terminal session can
  // fail here.
  if (ambiguous_answer_ > 0 && !keep_output_) throw std::invalid_argument("the ambiguous answer needs the output kept");
  for (const std::string& pattern : options.patterns) watches_.emplace_back(pattern);
  const bool on_pty = options.output == SessionOptions::Output::kPty;
  int output_pipe[2] = {-1, -1};
  if (on_pty) {
    winsize size{};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    if (openpty(&fd_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // Kept from the children started later.
    fcntl(fd_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &before_);
  } else {
    make_pipe(output_pipe);
    fd_ = output_pipe[0];
    fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
  }
  // Closed by the exec, or just before the body runs: its end marks the
  // moment the program runs; an errno written into it says why it could not.
  int started[2];
  make_pipe(started);
  int ended[2];
  make_pipe(ended);
  std::vector<std::string> args = {std::filesystem::path(program).filename().string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // argv points into the strings of args, which must not change or move from here to the exec.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Or the child's exit would send the parent's pending stdio output too.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(started[0]);
    close(ended[0]);
    close(fd_);
    // Only a session leader without a terminal can take one with TIOCSCTTY, so this has to come
    // first.
    setsid();
    if (on_pty) {
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) dup2(slave_, fd);
      close(slave_);
    } else {
      const int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, STDIN_FILENO);
      close(null_fd);
      dup2(output_pipe[1], STDOUT_FILENO);
    }
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (const auto& [name, value] : options.env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // Runs once the standard descriptors and the environment are in place, and before the job is
    // forked, so the shell and the job both inherit what it changes.
    if (options.before) options.before();
    if (job_) run_as_job(options.job == SessionOptions::Job::kForeground, started[1]);
    if (!program.empty()) {
      // The pipe end must outlive the exec, or the child would seem ended at once.
      fcntl(ended[1], F_SETFD, 0);
      execv(program.c_str(), argv.data());
      const int error = errno;
      const ssize_t ignored = ::write(started[1], &error, sizeof error);
      (void)ignored;
      _exit(kCannotRun);
    }
    close(started[1]);
    try {
      body();
    } catch (...) {
      // An exception must not unwind further into the forked copy of the parent's program. _exit
      // also skips the exit handlers and the stdio flush, so a body has to flush what it prints.
      _exit(kBodyThrew);
    }
    _exit(0);
  }
  // The parent's copies of the write ends must go, or neither pipe would ever report its end.
  close(started[1]);
  close(ended[1]);
  if (!on_pty) close(output_pipe[1]);
  ended_ = ended[0];
  int error = 0;
  ssize_t n;
  do {
    // Blocks until the exec or the body begins. 0 bytes mean it has begun; an errno's worth of
    // bytes means the exec failed.
    n = read(started[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  exec_at_ = monotonic_seconds();
  close(started[0]);
  if (n > 0) {
    // The destructor does not run when this constructor throws, so the child is reaped and the
    // descriptors are closed here; finish sees to ended_.
    finish(0, std::chrono::seconds(1));
    close_master();
    if (slave_ >= 0) close(slave_);
    throw std::runtime_error("cannot run " + program + ": " + std::strerror(error));
  }
}

ChildSession::~ChildSession() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close_master();
  for (int fd : {slave_, ended_}) {
    if (fd >= 0) close(fd);
  }
}

bool ChildSession::read_once() {
  const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {  // the end of a pipe, or EIO on a pty once no one holds its slave side
    close_master();
    return false;
  }
  const double now = monotonic_seconds();
  const std::string_view chunk(buffer_.data(), static_cast<std::size_t>(n));
  if (keep_arrivals_) arrivals_.push_back({now, bytes_read_, chunk.size()});
  if (keep_output_) output_.append(chunk);
  // bytes_read_ is still the chunk's own offset here and grows only afterwards: after 100 bytes, a
  // chunk of 20 is fed at 100 and the next at 120. The output is appended before answer_probes,
  // which looks up hit offsets in it.
  for (PatternWatch& watch : watches_) watch.feed(chunk, bytes_read_, now);
  probe_.feed(chunk, bytes_read_, now);
  bytes_read_ += chunk.size();
  answer_probes();
  return true;
}

void ChildSession::drain() {
  while (fd_ >= 0) {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP)) || !read_once()) return;
  }
}

void ChildSession::answer_probes() {
  if (answer_width_ <= 0 && ambiguous_answer_ <= 0) return;
  for (; probes_answered_ < probe_.hits().size(); ++probes_answered_) {
    int width = answer_width_;
    // The request is the probe row's position, the character, the query.
    const std::size_t at = probe_.hits()[probes_answered_].offset;
    if (ambiguous_answer_ > 0) {
      // The character lies between the final 'H' of the position and the query. With no 'H' before
      // it, npos + 1 wraps to 0 and the text is taken from the start of the output.
      const std::size_t glyph = output_.rfind('H', at) + 1;
      width = columns_of(output_.substr(glyph, at - glyph)) == 2 ? 2 : ambiguous_answer_;
    }
    const int row = keep_output_ ? probe_row(output_, at) : 2;
    // The answer is the cursor's place after a character drawn in column 1: row 2 and width 2 give
    // "\x1b[2;3R".
    write("\x1b[" + std::to_string(row) + ";" + std::to_string(1 + width) + "R");
  }
}

bool pump_once(std::span<ChildSession* const> sessions, double deadline) {
  std::vector<pollfd> fds;
  std::vector<ChildSession*> running;
  for (ChildSession* session : sessions) {
    if (session->ended()) {
      session->drain();
      continue;
    }
    // Two entries per running session, output at 2 * i and end at 2 * i + 1. After close_master
    // fd_ is -1, which poll skips, so the end is still noticed.
    fds.push_back({session->fd_, POLLIN, 0});
    fds.push_back({session->ended_, POLLIN, 0});
    running.push_back(session);
  }
  if (running.empty()) return false;
  const double left = deadline - monotonic_seconds();
  if (left <= 0) return false;
  // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with a timeout of 0.
  const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::ceil(std::min(left, kPollInterval) * 1000)));
  if (ready < 0) return errno == EINTR;
  for (std::size_t i = 0; i < running.size(); ++i) {
    ChildSession& session = *running[i];
    if (fds[2 * i].revents != 0) session.read_once();
    if (fds[2 * i + 1].revents != 0) {
      // What the child wrote before it ended may still be buffered, so it is read before ended()
      // turns true.
      session.drain();
      close(session.ended_);
      session.ended_ = -1;
    }
  }
  return true;
}

bool ChildSession::read_until(std::string_view text, std::size_t from, std::chrono::milliseconds deadline) {
  // Searches the kept output, so the session needs keep_output.
  return wait_for([&] { return output_.find(text, from) != std::string::npos; }, deadline);
}

bool ChildSession::wait_for(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  ChildSession* const self[] = {this};
  return pump(self, monotonic_seconds() + seconds(deadline), done);
}

void ChildSession::write(std::string_view bytes) {
  // A write may take only part of the bytes, so the rest is sent in further rounds. Once the
  // master is closed, nothing is sent and nothing is thrown.
  while (fd_ >= 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("write to the terminal: ") + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ChildSession::signal(int signo) { kill(job_ ? job_pid() : pid_, signo); }

pid_t ChildSession::job_pid() const {
  std::istringstream children(
      read_text("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children"));
  pid_t job = -1;
  children >> job;
  return job;
}

bool ChildSession::job_stopped() const { return state_of(job_pid()) == 'T'; }

bool ChildSession::take_foreground_back() {
  // Only for a session run as a job: the loop in run_as_job answers this signal by making its own
  // group the foreground one. That group's number is pid_, as the shell leads its session.
  kill(pid_, SIGUSR1);
  // The master side tells the foreground group of the terminal.
  return wait_for([&] { return tcgetpgrp(fd_) == pid_; });
}

int ChildSession::wait_exit(std::chrono::milliseconds deadline) {
  if (reaped_) return report_.status;
  ChildSession* const self[] = {this};
  const double until = monotonic_seconds() + seconds(deadline);
  while (pump_once(self, until)) {
  }
  if (!ended()) return -1;
  rusage usage{};
  // The pipe can close slightly before the process can be reaped, so this blocks rather than asks
  // once. The status is the raw one: exit code 3 gives 768.
  while (wait4(pid_, &report_.status, 0, &usage) < 0 && errno == EINTR) {
  }
  report_.max_rss_kib = usage.ru_maxrss;
  reaped_ = true;
  return report_.status;
}

int ChildSession::wait_exit_unread(std::chrono::milliseconds deadline) {
  const double until = monotonic_seconds() + seconds(deadline);
  while (!ended()) {
    pollfd p = {ended_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(kPollInterval * 1000)) > 0) break;
    if (monotonic_seconds() >= until) return -1;
  }
  // Reads what was left in the terminal and reaps the child, with the deadline counted afresh.
  return wait_exit(deadline);
}

ExitReport ChildSession::finish(int signo, std::chrono::milliseconds timeout) {
  if (reaped_) return report_;
  if (signo != 0) signal(signo);
  if (wait_exit(timeout) == -1) {
    kill(pid_, SIGKILL);
    // Whatever else still holds the pipe that marks the end.
    close(ended_);
    ended_ = -1;
    // Killed: it ends at once, and its status says how.
    static_cast<void>(wait_exit(timeout));
  }
  return report_;
}

termios ChildSession::settings() const {
  // Stays all zero for a pipe session, which has no slave side.
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

void ChildSession::set_settings(const termios& settings) const { tcsetattr(slave_, TCSANOW, &settings); }

void ChildSession::close_master() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int ChildSession::unread_input() const {
  int count = 0;
  ioctl(slave_, FIONREAD, &count);
  return count;
}

int ChildSession::unread_output() const {
  int count = 0;
  ioctl(fd_, FIONREAD, &count);
  return count;
}

bool ChildSession::wait_for_unread_output(int count, std::chrono::milliseconds deadline) const {
  const double until = monotonic_seconds() + seconds(deadline);
  while (unread_output() < count) {
    if (monotonic_seconds() >= until) return false;
    poll(nullptr, 0, static_cast<int>(kPollInterval * 1000));
  }
  return true;
}

bool ChildSession::wait_until_asleep(std::chrono::milliseconds deadline) const {
  constexpr int kLooksAsleep = 10;
  constexpr int kLookEveryMs = 10;
  const double until = monotonic_seconds() + seconds(deadline);
  for (int asleep = 0; asleep < kLooksAsleep;) {
    if (monotonic_seconds() >= until) return false;
    // Ten looks in a row, 10 ms apart, must find it asleep; any other state starts the count
    // again. For a job this watches the shell, not the job.
    asleep = state_of(pid_) == 'S' ? asleep + 1 : 0;
    poll(nullptr, 0, kLookEveryMs);
  }
  return true;
}

bool ChildSession::read_until_unread_input(std::chrono::milliseconds deadline) {
  ChildSession* const self[] = {this};
  const double until = monotonic_seconds() + seconds(deadline);
  while (unread_input() == 0) {
    // Reading on keeps the child from blocking on its own output before input is left waiting.
    // False also when the child ends first.
    if (!pump_once(self, until)) return false;
  }
  return true;
}

long ChildSession::voluntary_context_switches() const {
  // Once reaped, the number may belong to another process.
  if (reaped_) return -1;
  std::istringstream status(read_text("/proc/" + std::to_string(pid_) + "/status"));
  const std::string field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    // Matching at the start of the line keeps out "nonvoluntary_ctxt_switches:", which ends in the
    // same text.
    if (line.starts_with(field)) return std::atol(line.c_str() + field.size());
  }
  return -1;
}

}  // namespace rumo::testing
