/*
 * Sets up and reads back the log that a preloaded library keeps of a program's writes. The
 * variable that names the log also marks the processes writing to it, which are found by their
 * environment in /proc.
 */
#include "rumo_writes.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tmux_session.h"

namespace rumo::testing {

namespace {

std::string log_variable(const std::string& log) { return "RUMO_WRITE_LOG=" + log; }

}  // namespace

std::vector<std::string> write_log_env(const std::string& library, const std::string& log) {
  return {"LD_PRELOAD=" + library, log_variable(log)};
}

std::vector<std::string> writes_logged(const std::string& log) {
  const std::string records = read_file(log);
  std::vector<std::string> writes;
  std::size_t at = 0;
  std::uint32_t length = 0;
  // A record is a four-byte length in the machine's own byte order, then that many bytes. With a
  // length of 3 at offset 0, the bytes are 4 to 6 and the next record begins at 7.
  while (at + sizeof length <= records.size()) {
    std::memcpy(&length, records.data() + at, sizeof length);
    if (at + sizeof length + length > records.size()) break;
    writes.push_back(records.substr(at + sizeof length, length));
    at += sizeof length + length;
  }
  return writes;
}

std::string bytes_logged(const std::string& log) {
  std::string bytes;
  for (const std::string& write : writes_logged(log)) bytes += write;
  return bytes;
}

int processes_logging_to(const std::string& log) {
  const std::string variable = log_variable(log);
  int count = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream environment(entry.path() / "environ");
    for (std::string assignment; std::getline(environment, assignment, '\0');) {
      if (assignment == variable) {
        ++count;
        break;
      }
    }
  }
  return count;
}

}  // namespace rumo::testing
