// The system's own command line: the options it answers itself, and
// otherwise the command that keys run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace rumo {

enum class CommandLineRequest {
  kAnimate,  // the command line, if any, is what keys run
  kHelp,     // -h or --help, alone
  kVersion,  // -V or --version, alone
  kRefuse,   // an option rumo does not know, more after -h or -V, or another after -m
};

// Only a first argument that begins with "-" is an option: -m or --mouse may
// be followed by the command line, or by "--" and then the command line;
// "--" ends the options, and every later argument is part of the command
// line.
struct Arguments {
  CommandLineRequest request = CommandLineRequest::kAnimate;
  std::string command_tail;  // with kAnimate
  bool mouse = false;        // with kAnimate: the pointer acts as a key
  std::string refusal;       // with kRefuse: the lines for standard error
};

// `args` as main gets them, the program's name first.
Arguments read_arguments(std::span<char* const> args);

inline constexpr std::string_view kUsageText =
    "Usage: rumo [-m | --mouse] [--] [command line...]\n"
    "       rumo -h | --help | -V | --version\n"
    "\n"
    "A rider on a one-wheeled cycle, drawn in text, rides until a key is pressed.\n"
    "Esc, Backspace, the cursor and function keys, Insert, Delete, Home, End,\n"
    "Page Up and Page Down run OASYS, any program of that name on PATH, through\n"
    "$COMSPEC, and then the animation carries on. Any other key runs the command\n"
    "line through $COMSPEC and carries on, or, without one, ends rumo with\n"
    "status 0, as Ctrl-C does at once. Without COMSPEC, a key that would run a\n"
    "command ends rumo with status 1 and a message.\n"
    "\n"
    "Options, before the command line; -h and -V stand alone:\n"
    "  -m, --mouse    the pointer acts as a key: moving it or a click ends rumo or\n"
    "                 runs the command line, as an idle screen of a desktop does\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "  --             end the options: every argument after it is the command line\n"
    "\n"
    "The pace is RUMO_TICKS_PER_SECOND ticks a second, 60 unless it is set:\n"
    "  RUMO_TICKS_PER_SECOND=30 rumo   rides at half the pace\n"
    "  RUMO_TICKS_PER_SECOND=0 rumo    rides without pauses\n"
    "\n"
    "The manual, rumo(1) (man rumo), tells the rest: every key, OASYS, the\n"
    "environment, the exit status, and rumo as a lock or idle screen.\n";
// As GNU programs answer: the version, then the copyright and licence of
// LICENSE.
extern const std::string_view kVersionText;

// `words` joined by single blanks, less one leading blank; kept whole
// however long.
std::string command_tail_of(std::span<char* const> words);

// The command line goes to the interpreter as one argument, and Linux takes
// none longer than 32 pages with its terminating NUL.
std::size_t longest_command_line(std::size_t page_size);
// The one line, ending in a line feed, that refuses a command line of
// `length` bytes.
std::string command_line_error(std::size_t length, std::size_t longest);

}  // namespace rumo
