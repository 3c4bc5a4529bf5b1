/*
 * Sorts the program's arguments into a request: animate with a command tail, print help or the
 * version, or refuse with a message. Only the first word decides whether there are options; what
 * follows is either joined into the tail or refused. The length limit and its message are separate
 * functions, which read_arguments does not call.
 */
#include "platform/startup/command_line.h"

#include "platform/startup/shown_safely.h"

namespace rumo {

// RUMO_VERSION is the project's version, which CMakeLists.txt gives this file
// alone.
constexpr std::string_view kVersionText = "rumo " RUMO_VERSION
                                          "\n"
                                          "Copyright 2026 the rumo developers\n"
                                          "License MIT: you are free to use, change and redistribute it.\n"
                                          "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

constexpr std::string_view kEndOfOptions = "--";

Arguments refused(std::string_view what, std::string_view argument) {
  Arguments refusal{CommandLineRequest::kRefuse};
  std::string& lines = refusal.refusal;
  lines = "rumo: ";
  lines += what;
  lines += " '";
  lines += shown_safely(argument);
  lines += "'\nTry 'rumo --help'.\n";
  return refusal;
}

}  // namespace

Arguments read_arguments(std::span<char* const> args) {
  using enum CommandLineRequest;
  // An empty `args` has no program name to drop, and subspan(1) on it would be undefined.
  const std::span<char* const> words = args.empty() ? args : args.subspan(1);
  if (words.empty()) return {};
  const std::string_view first = words.front();
  if (!first.starts_with('-')) return {kAnimate, command_tail_of(words)};
  if (first == kEndOfOptions) return {kAnimate, command_tail_of(words.subspan(1))};
  if (first == "-m" || first == "--mouse") {
    std::span<char* const> command = words.subspan(1);
    // Only one "--" is taken off: "-m -- --" leaves "--" as the command.
    if (!command.empty() && std::string_view(command.front()) == kEndOfOptions) {
      command = command.subspan(1);
    } else if (!command.empty() && std::string_view(command.front()).starts_with('-')) {
      return refused("unexpected option", command.front());
    }
    return {kAnimate, command_tail_of(command), true};
  }
  // kRefuse stands for "no match yet", so an unknown option is named before an extra argument is:
  // "-x foo" refuses '-x'.
  CommandLineRequest request = kRefuse;
  if (first == "-h" || first == "--help") request = kHelp;
  if (first == "-V" || first == "--version") request = kVersion;
  if (request == kRefuse) return refused("unknown option", first);
  if (words.size() > 1) return refused("unexpected argument", words[1]);
  return {request};
}

std::string command_tail_of(std::span<char* const> words) {
  std::string tail;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += words[i];
  }
  // Done after joining, so the blank behind an empty first word goes too: "" and "x" join to " x"
  // and end as "x".
  if (!tail.empty() && tail.front() == ' ') tail.erase(0, 1);
  return tail;
}

// With pages of 4096 bytes this is 131071.
std::size_t longest_command_line(std::size_t page_size) { return 32 * page_size - 1; }

std::string command_line_error(std::size_t length, std::size_t longest) {
  return "rumo: the command line is " + std::to_string(length) + " bytes long; the command interpreter takes at most " +
         std::to_string(longest) + "\n";
}

}  // namespace rumo
