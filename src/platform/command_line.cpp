#include "platform/command_line.h"

namespace rumo {

std::string command_tail_of(std::span<char* const> args) {
  std::string tail;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) tail += ' ';
    tail += args[i];
  }
  if (!tail.empty() && tail.front() == ' ') tail.erase(0, 1);
  return tail;
}

}  // namespace rumo
