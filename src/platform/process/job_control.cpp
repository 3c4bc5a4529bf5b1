#include "platform/process/job_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace rumo {
namespace {

// The parent of process `pid`, from the fourth field of /proc/PID/stat,
// after the name in parentheses, which may hold anything; 0 when that
// cannot be read.
pid_t parent_of(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::array<char, 512> bytes{};
  const ssize_t n = read(fd, bytes.data(), bytes.size() - 1);
  close(fd);
  if (n <= 0) return 0;
  const std::string_view stat(bytes.data(), static_cast<std::size_t>(n));
  const std::size_t name_end = stat.rfind(") ");
  if (name_end == std::string_view::npos || name_end + 4 >= stat.size()) return 0;
  // ") S 1234 ...": the state, then the parent.
  return static_cast<pid_t>(std::atol(stat.data() + name_end + 4));
}

}  // namespace

bool group_orphaned() {
  const pid_t group = getpgrp();
  for (pid_t parent = getppid(); parent > 0; parent = parent_of(parent)) {
    const pid_t parent_group = getpgid(parent);
    if (parent_group < 0) return true;
    if (parent_group != group) return getsid(parent) != getsid(0);
  }
  return true;
}

}  // namespace rumo
