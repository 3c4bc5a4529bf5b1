/*
 * Starts a program on a pty or a pipe and turns its output into timed arrivals and pattern hits.
 * The constructor forks, waits until the exec has succeeded or failed, and only then makes the
 * descriptor non-blocking. From there pump_once polls the sessions and calls read_once on the
 * ready ones, which stamps each chunk and feeds it to the watches under its offset in the stream.
 * finish drains the output through the same pump_once until the child can be reaped; the
 * destructor calls it if nobody has.
 */
#include "child_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

extern char** environ;

namespace rumo_bench {
namespace {

constexpr std::string_view kProbeAnswer = "\x1b[2;2R";  // the character took one column

}  // namespace

// Entries are keyed by the text before the first '=', so an override replaces the inherited entry,
// and of two overrides for one name the later wins. The result comes out sorted by name.
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
  std::map<std::string, std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    entries[std::string(text.substr(0, text.find('=')))] = text;
  }
  for (const std::string& text : overrides) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
      entries.erase(text);
    } else {
      entries[text.substr(0, equals)] = text;
    }
  }
  std::vector<std::string> merged;
  for (auto& [name, text] : entries) merged.push_back(text);
  return merged;
}

namespace {

// The pointers lead into the strings of texts, which must stay alive and unchanged until the exec.
// The closing null is the end mark that execve looks for.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Goes on after short writes and EINTR. Any other failure ends it silently, so the caller does not
// learn whether all bytes went out.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Puts the tail of the earlier chunks before the new one to find patterns split between reads.
// With a pattern of 4 bytes the tail holds 3: for a chunk at offset 100 the window begins at 97,
// and a match at index 1 is a hit at 98. The tail is shorter than the pattern, so no hit is found
// twice.
void PatternWatch::feed(std::string_view chunk, std::size_t chunk_offset, double time) {
  std::string window = tail_;
  window.append(chunk);
  const std::size_t window_offset = chunk_offset - tail_.size();
  // Stepping by one byte, not by the pattern's length, finds overlapping occurrences too.
  for (std::size_t at = window.find(pattern_); at != std::string::npos; at = window.find(pattern_, at + 1)) {
    hits_.push_back({time, window_offset + at});
  }
  const std::size_t keep = std::min(window.size(), pattern_.size() - 1);
  tail_ = window.substr(window.size() - keep);
}

const Hit* PatternWatch::first_from(std::size_t offset) const {
  for (const Hit& hit : hits_) {
    if (hit.offset >= offset) return &hit;
  }
  return nullptr;
}

ChildSession::ChildSession(const SessionOptions& options)
    : answer_(options.probe), keep_arrivals_(options.keep_arrivals) {
  for (const std::string& pattern : options.patterns) watches_.emplace_back(pattern);
  std::vector<std::string> args = options.argv;
  std::vector<std::string> env = merged_environment(options.env);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);

  // Closed by the exec: end of file on it marks the moment the program runs.
  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  int output_pipe[2] = {-1, -1};
  if (options.screen == Screen::kPipe && pipe2(output_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }

  spawned_at_ = monotonic_seconds();
  if (options.screen == Screen::kPty) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
  } else {
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      // The copy made by dup2 lacks the close-on-exec flag of the pipe's own descriptor, so
      // standard output survives the exec. Standard error stays as inherited.
      dup2(output_pipe[1], 1);
    }
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    execve(argv[0], argv.data(), envp.data());
    int error = errno;
    // Reached only if execve failed: the error number goes to the parent, which otherwise reads
    // end of file.
    ssize_t ignored = write(exec_pipe[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  // The parent's own copy of the write end would keep the read below from ever seeing end of file.
  close(exec_pipe[1]);
  if (options.screen == Screen::kPipe) {
    close(output_pipe[1]);
    fd_ = output_pipe[0];
    fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
  }
  int error = 0;
  ssize_t n;
  do {
    n = read(exec_pipe[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  exec_at_ = monotonic_seconds();
  close(exec_pipe[0]);
  if (n > 0) throw std::runtime_error(std::string("cannot run ") + argv[0] + ": " + std::strerror(error));
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

ChildSession::~ChildSession() {
  if (!reaped_) finish(SIGKILL, 1.0);
  if (fd_ >= 0) close(fd_);
}

void ChildSession::read_once() {
  ssize_t n = read(fd_, buffer_.data(), buffer_.size());
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {  // EIO on a pty once the child's side is closed
    close(fd_);
    fd_ = -1;
    return;
  }
  const double now = monotonic_seconds();
  std::string_view chunk(buffer_.data(), static_cast<std::size_t>(n));
  // bytes_read_ is still the offset at which this chunk begins; it may grow only after the arrival
  // and the watches have used it.
  if (keep_arrivals_) arrivals_.push_back({now, bytes_read_, chunk.size()});
  for (PatternWatch& watch : watches_) watch.feed(chunk, bytes_read_, now);
  probe_.feed(chunk, bytes_read_, now);
  bytes_read_ += chunk.size();
  if (answer_ == ProbeAnswer::kAtOnce) {
    // probes_answered_ persists between reads, so each request gets one answer, even when several
    // arrive in one chunk.
    for (; probes_answered_ < probe_.hits().size(); ++probes_answered_) send(kProbeAnswer);
  }
}

long ChildSession::voluntary_context_switches() const {
  if (reaped_) return -1;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::atol(line.c_str() + field.size());
  }
  return -1;
}

void ChildSession::send(std::string_view bytes) {
  if (fd_ >= 0) write_all(fd_, bytes);
}

ExitReport ChildSession::finish(int signal, double timeout) {
  // Once reaped, the process id may belong to another process, so a second call returns the stored
  // report and sends no signal.
  if (reaped_) return report_;
  if (signal != 0) kill(pid_, signal);
  const double kill_at = monotonic_seconds() + timeout;
  bool killed = false;
  ChildSession* self[] = {this};
  for (;;) {
    int status = 0;
    rusage usage{};
    pid_t done = wait4(pid_, &status, WNOHANG, &usage);
    if (done == pid_) {
      report_.status = status;
      report_.max_rss_kib = usage.ru_maxrss;
      reaped_ = true;
      return report_;
    }
    const double now = monotonic_seconds();
    if (!killed && now >= kill_at) {
      kill(pid_, SIGKILL);
      killed = true;
    }
    // Keep draining so that a child blocked on its output can end.
    if (!pump_once(self, now + 0.005)) {
      timespec pause{0, 1'000'000};
      nanosleep(&pause, nullptr);
    }
  }
}

bool pump_once(std::span<ChildSession* const> sessions, double deadline) {
  std::vector<pollfd> fds;
  std::vector<ChildSession*> owners;
  for (ChildSession* session : sessions) {
    if (session->fd() < 0) continue;
    fds.push_back({session->fd(), POLLIN, 0});
    owners.push_back(session);
  }
  if (fds.empty()) return false;
  const double left = deadline - monotonic_seconds();
  if (left <= 0) return false;
  // Rounded up, as 0.4 ms left would otherwise become a timeout of 0 and make the callers' loops
  // spin up to the deadline.
  int ready = poll(fds.data(), fds.size(), static_cast<int>(std::ceil(left * 1000)));
  // False tells pump to stop, as at a timeout; an interrupted poll returns true so that it tries
  // again.
  if (ready <= 0) return ready < 0 && errno == EINTR;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // A hang-up or error without data counts as ready too: read_once then meets the end and closes
    // the descriptor.
    if (fds[i].revents != 0) owners[i]->read_once();
  }
  return true;
}

}  // namespace rumo_bench
