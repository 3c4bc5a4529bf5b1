/*
 * Classifies the program's arguments and, separately, joins them into one text; neither function
 * depends on the other.
 */
#include "platform/command_line.h"

namespace rumo {

CommandLineRequest request_of(std::span<char* const> args) {
  if (args.size() != 2) return CommandLineRequest::kAnimate;
  const std::string_view only = args[1];
  if (only == "--help") return CommandLineRequest::kHelp;
  if (only == "--version") return CommandLineRequest::kVersion;
  return CommandLineRequest::kAnimate;
}

std::string command_tail_of(std::span<char* const> args) {
  std::string tail;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) tail += ' ';
    tail += args[i];
  }
  // An empty first argument also leaves a leading blank: "" and "x" join to " x", which becomes
  // "x".
  if (!tail.empty() && tail.front() == ' ') tail.erase(0, 1);
  return tail;
}

}  // namespace rumo
