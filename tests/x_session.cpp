/*
 * Starts Xvfb with the write end of a pipe, waits up to ten seconds for its display number, then
 * adds DISPLAY to the environment for the programs that follow.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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

}  // namespace

XSession::XSession(std::vector<std::string> env, const std::string& server_log) : programs_(std::move(env)) {
  int number[2];
  if (pipe2(number, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  programs_.start(
      {"Xvfb", "-displayfd", std::to_string(number[1]), "-nolisten", "tcp", "-noreset", "-screen", "0", kScreen},
      server_log,
      number[1]);
  // With this copy open, a server that died early would give no end of file, and the loop would
  // wait out its deadline.
  close(number[1]);
  // The server writes the number, and a line end, once it takes clients.
  std::string said;
  const auto until = steady_clock::now() + kServerStart;
  // A read may bring part of the number: "1" could be the start of "12\n".
  while (!said.ends_with('\n')) {
    pollfd p = {number[0], POLLIN, 0};
    char chunk[16];
    if (poll(&p, 1, milliseconds_left(until)) <= 0) break;
    const ssize_t n = read(number[0], chunk, sizeof chunk);
    if (n <= 0) break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  close(number[0]);
  if (!said.ends_with('\n'))
    throw std::runtime_error("Xvfb gave no display number; it said:\n" + read_file(server_log));
  // "12\n" becomes the display ":12".
  said.pop_back();
  display_ = ":" + said;
  programs_.add_variable("DISPLAY=" + display_);
}

}  // namespace rumo::testing
