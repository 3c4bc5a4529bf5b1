// An X display of a test's own and the programs run on it. The server is
// Xvfb on the first free display number, with no access control to pass and
// no reset when its last client goes, so that the pointer stays where a test
// put it. Every program runs with exactly the environment given here,
// DISPLAY added, in a process group of its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "program_group.h"

namespace rumo::testing {

class XSession {
 public:
  // `env` holds PATH, which finds the programs. The server's own output goes
  // to `server_log`. Throws when the server gives no display number in time.
  XSession(std::vector<std::string> env, const std::string& server_log);
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }
  // A program that runs until the session ends, its output into `log`
  // unless that is ""; the server ends last.
  void start(const std::vector<std::string>& argv, const std::string& log = "") { programs_.start(argv, log); }
  // A client run to its end: as ProgramGroup runs it.
  std::optional<int> run(const std::vector<std::string>& argv,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
    return programs_.run(argv, deadline);
  }
  std::optional<std::string> output_of(const std::vector<std::string>& argv,
                                       std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
    return programs_.output_of(argv, deadline);
  }

 private:
  ProgramGroup programs_;
  std::string display_;
};

}  // namespace rumo::testing
