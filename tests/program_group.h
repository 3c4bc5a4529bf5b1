// Programs a test runs beside the program under test (a display server, a
// terminal emulator, the clients that drive them), each with exactly the
// environment given here, in a process group of its own, and ended with
// everything it started when the group goes.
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

class ProgramGroup {
 public:
  // `env` holds PATH, which finds the programs. Each runs as `prefix`
  // followed by its own words, as `setpriv ...` runs it as another user.
  explicit ProgramGroup(std::vector<std::string> env, std::vector<std::string> prefix = {});
  // Ends each program started, with everything in its process group, the
  // last started first.
  ~ProgramGroup();
  ProgramGroup(const ProgramGroup&) = delete;
  ProgramGroup& operator=(const ProgramGroup&) = delete;

  // NAME=value, for the programs started from now on.
  void add_variable(const std::string& variable) { env_.push_back(variable); }
  // A program that runs until the group ends, its standard output and error
  // into `log` unless it is "", `kept` (-1: none) left open for it.
  void start(const std::vector<std::string>& argv, const std::string& log = "", int kept = -1);
  // A client run to its end, its standard output thrown away: its exit
  // status (128 + n for signal n), or nothing when it outlasts the deadline,
  // and is then killed.
  std::optional<int> run(const std::vector<std::string>& argv,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // The same, for what it writes on standard output when it ends with
  // status 0; nothing otherwise.
  std::optional<std::string> output_of(const std::vector<std::string>& argv,
                                       std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

 private:
  // Starts the program, found on env_'s PATH, as the leader of a new process
  // group, its standard input /dev/null. Each descriptor given (-1: none)
  // becomes its standard output or error, or, `kept`, stays open for it.
  pid_t spawn(const std::vector<std::string>& argv, int output, int error, int kept) const;
  // Waits for it within the deadline, killing its group after it.
  std::optional<int> finish(pid_t pid, std::chrono::milliseconds deadline) const;

  std::vector<std::string> env_;
  std::vector<std::string> prefix_;
  std::vector<pid_t> groups_;
};

}  // namespace rumo::testing
