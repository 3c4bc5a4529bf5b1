// The system's own command line: the two options it answers itself, and
// otherwise the command that keys run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace rumo {

enum class CommandLineRequest {
  kAnimate,  // the arguments, if any, are the command line keys run
  kHelp,     // the only argument is --help
  kVersion,  // the only argument is --version
};

CommandLineRequest request_of(std::span<char* const> args);

inline constexpr std::string_view kUsageText =
    "Usage: rumo [command line...]\n"
    "       rumo --help | --version\n"
    "\n"
    "A rider on a one-wheeled cycle, drawn in text, rides until a key is pressed.\n"
    "Esc runs OASYS through $COMSPEC and carries on; any other key runs the\n"
    "command line through $COMSPEC and carries on, or, without one, ends rumo.\n"
    "Ctrl-C ends it at once. RUMO_TICKS_PER_SECOND sets the pace (default 60).\n"
    "\n"
    "See rumo(1) for the keys, the environment and the exit status.\n";
inline constexpr std::string_view kVersionText = "rumo 1.01\n";

// The arguments after the program name joined by single blanks, less one
// leading blank; kept whole however long.
std::string command_tail_of(std::span<char* const> args);

// The command line goes to the interpreter as one argument, and Linux takes
// none longer than 32 pages with its terminating NUL.
std::size_t longest_command_line(std::size_t page_size);
// The one line, ending in a line feed, that refuses a command line of
// `length` bytes.
std::string command_line_error(std::size_t length, std::size_t longest);

}  // namespace rumo
