// Runs the real rumo with no terminal at all: a session of its own, so that
// it has no controlling terminal, with standard output and standard error
// one pipe that the test reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace rumo::testing {

struct NoTerminalRun {
  std::vector<std::string> env;  // the whole environment
  std::vector<std::string> args;
  int input = -1;   // standard input; -1: /dev/null
  int output = -1;  // standard output; -1: the pipe, with standard error
  // Reading stops once this many bytes have come, at the end, or at the deadline.
  std::size_t enough = 0;
  // Then the pipe's reading end is closed and rumo is waited for, instead of killed.
  bool close_reader = false;
  bool sigpipe_ignored = false;  // as a parent that ignores it passes it on
  std::chrono::milliseconds deadline = std::chrono::seconds(10);
};

struct Outcome {
  std::string output;
  std::optional<int> status;  // as a shell gives it; none: still running when reading stopped
};

// A rumo still running when it is done with is killed.
Outcome run_without_terminal(const NoTerminalRun& run);

// Opens /dev/null, or a file holding `bytes` that is gone from its folder already.
int open_input(const std::optional<std::string>& bytes);

}  // namespace rumo::testing
