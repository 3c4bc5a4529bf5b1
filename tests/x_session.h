// An X display of a test's own and the programs run on it. The server is
// Xvfb on the first free display number, with no access control to pass and
// no reset when its last client goes, so that the pointer stays where a test
// put it. Every program runs with exactly the environment given here,
// DISPLAY added, in a process group of its own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rumo::testing {

// The file that a program's name stands for in a PATH-like list of folders;
// "" when there is none. A name with a slash stands for itself.
std::string find_program(const std::string& name, const std::string& folders);

class XSession {
 public:
  // `env` holds PATH, which finds the programs. The server's own output goes
  // to `server_log`. Throws when the server gives no display number in time.
  XSession(std::vector<std::string> env, const std::string& server_log);
  // Ends each program started, with everything in its process group, the
  // last started first and the server last.
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }
  // A program that runs until the session ends.
  void start(const std::vector<std::string>& argv);
  // A client run to its end, its standard output thrown away: its exit
  // status (128 + n for signal n), or nothing when it outlasts the deadline,
  // and is then killed.
  std::optional<int> run(const std::vector<std::string>& argv,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

 private:
  // Starts argv[0], found on env_'s PATH, as the leader of a new process
  // group, its standard input /dev/null. Each descriptor given (-1: none)
  // becomes its standard output or error, or, `kept`, stays open for it.
  pid_t spawn(const std::vector<std::string>& argv, int output, int error, int kept) const;

  std::vector<std::string> env_;
  std::string display_;
  std::vector<pid_t> groups_;  // the server's first
};

}  // namespace rumo::testing
