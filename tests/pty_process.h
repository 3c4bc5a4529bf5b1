// Runs rumo on a plain pseudo-terminal (no emulator in between), so a test
// sees the exact bytes it writes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace rumo::testing {

class PtyProcess {
 public:
  // Starts `program` with exactly `env` as its environment, on a new
  // pseudo-terminal of 25 x 80.
  PtyProcess(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Reads what arrives until `output()` holds `text` or the deadline passes.
  bool read_until(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10));
  void write(const std::string& bytes);
  // Signals the process and collects its wait status.
  int stop(int signo);
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

}  // namespace rumo::testing
