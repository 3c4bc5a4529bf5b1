/*
 * Settles how the program will run: options come first, then the environment's settings, the
 * command's length and finally the screen. A request for help or the version is answered even when
 * a variable holds a bad value, since the switch runs before the environment is read. The helpers
 * above end the process, so start_up() returns only a fully checked result.
 */
#include "platform/startup/start_up.h"

#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/process/fd_io.h"
#include "platform/startup/ambiguous_width.h"
#include "platform/startup/command_line.h"
#include "platform/startup/tick_rate.h"
#include "platform/terminal/terminal_modes.h"

namespace rumo {
namespace {

constexpr std::string_view kCannotMoveCursor =
    "rumo: this terminal cannot move the cursor (TERM=dumb); rumo needs one that can\n";

[[noreturn]] void refuse(std::string_view message) {
  write_fully(STDERR_FILENO, message);
  std::exit(1);
}

// A reader that has gone ends the program as SIGPIPE does, silently, also when
// SIGPIPE was ignored from the start; any other failure is told.
[[noreturn]] void answer(std::string_view text) {
  const int error = write_fully(STDOUT_FILENO, text);
  if (error == 0) std::exit(0);
  // With SIGPIPE at 13 this is 141, the status a shell reports for a program that signal killed.
  if (error == EPIPE) std::exit(128 + SIGPIPE);
  refuse("rumo: write error: " + std::string(std::strerror(error)) + "\n");
}

}  // namespace

StartUp start_up(int argc, char** argv) {
  // Must come before nl_langinfo(CODESET) below, which would otherwise describe the "C" locale.
  std::setlocale(LC_CTYPE, "");
  Arguments arguments = read_arguments(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
  switch (arguments.request) {
    case CommandLineRequest::kHelp:
      // answer() and refuse() do not return, so these cases need no break.
      answer(kUsageText);
    case CommandLineRequest::kVersion:
      answer(kVersionText);
    case CommandLineRequest::kRefuse:
      refuse(arguments.refusal);
    case CommandLineRequest::kAnimate:
      break;
  }
  StartUp start;
  const char* rate_value = std::getenv(kTickRateVariable);
  const auto rate = parse_ticks_per_second(rate_value);
  // An unset variable parses to the default, so rate_value is not null here and can become a
  // string_view.
  if (!rate) refuse(tick_rate_error(rate_value));
  start.ticks_per_second = *rate;
  const char* width_value = std::getenv(kAmbiguousWidthVariable);
  const auto width = parse_ambiguous_width(width_value);
  if (!width) refuse(ambiguous_width_error(width_value));
  start.ambiguous_width = *width;
  if (start.ambiguous_width == 0 && runs_as_screen_blanker(std::getenv("STY"), std::getenv("WINDOW"))) {
    start.ambiguous_width = kUsualAmbiguousWidth;
  }
  start.command_tail = std::move(arguments.command_tail);
  start.mouse = arguments.mouse;
  const std::size_t longest = longest_command_line(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  if (start.command_tail.size() > longest) refuse(command_line_error(start.command_tail.size(), longest));
  start.codeset = nl_langinfo(CODESET);
  start.screen = open_screen();
  const char* term = std::getenv("TERM");
  // Without a terminal, as when output goes to a file, TERM=dumb is no obstacle.
  if (start.screen.is_terminal && term != nullptr && std::string_view(term) == "dumb") refuse(kCannotMoveCursor);
  const bool keys_on_screen = start.screen.owned && same_terminal(STDIN_FILENO, start.screen.fd);
  // The screen's own descriptor can be made non-blocking without changing the flags of standard
  // input, which the shell shares.
  start.keyboard_fd = keys_on_screen ? start.screen.fd : STDIN_FILENO;
  start.stdout_fd = STDOUT_FILENO;
  // The descriptors are compared first because same_terminal() is false for a pipe or file, which
  // open_screen() may fall back to.
  start.stdout_is_screen = start.screen.fd == STDOUT_FILENO || same_terminal(STDOUT_FILENO, start.screen.fd);
  return start;
}

}  // namespace rumo
