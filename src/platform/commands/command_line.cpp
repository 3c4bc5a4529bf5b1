/*
 * Classifies the arguments, joins them into the command text, and supplies the length limit and
 * the refusal message for a text that is too long.
 */
#include "platform/commands/command_line.h"

namespace rumo {

CommandLineRequest request_of(std::span<char* const> args) {
  if (args.size() != 2) return CommandLineRequest::kAnimate;
  // Safe to index, since the size is exactly 2 here: the program name and one argument.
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
  if (!tail.empty() && tail.front() == ' ') tail.erase(0, 1);
  return tail;
}

// With 4096-byte pages this is 131071, leaving one byte of the 131072 for the NUL.
std::size_t longest_command_line(std::size_t page_size) { return 32 * page_size - 1; }

std::string command_line_error(std::size_t length, std::size_t longest) {
  return "rumo: the command line is " + std::to_string(length) + " bytes long; the command interpreter takes at most " +
         std::to_string(longest) + "\n";
}

}  // namespace rumo
