#include "rumo_writes.h"

#include <cstdint>
#include <cstring>

#include "tmux_session.h"

namespace rumo::testing {

std::vector<std::string> write_log_env(const std::string& library, const std::string& log) {
  return {"LD_PRELOAD=" + library, "RUMO_WRITE_LOG=" + log};
}

std::vector<std::string> writes_logged(const std::string& log) {
  const std::string records = read_file(log);
  std::vector<std::string> writes;
  std::size_t at = 0;
  std::uint32_t length = 0;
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

}  // namespace rumo::testing
