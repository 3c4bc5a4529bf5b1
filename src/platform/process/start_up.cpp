#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/commands/command_line.h"
#include "platform/process/fd_io.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/process/start_up.h"
#include "platform/time/tick_rate.h"

namespace rumo {
namespace {

constexpr std::string_view kCannotMoveCursor =
    "rumo: this terminal cannot move the cursor (TERM=dumb); rumo needs one that can\n";

[[noreturn]] void refuse(std::string_view message) {
  write_fully(STDERR_FILENO, message);
  std::exit(1);
}

}  // namespace

StartUp start_up(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  const std::span<char* const> args(argv, static_cast<std::size_t>(argc));
  if (const CommandLineRequest request = request_of(args); request != CommandLineRequest::kAnimate) {
    write_fully(STDOUT_FILENO, request == CommandLineRequest::kHelp ? kUsageText : kVersionText);
    std::exit(0);
  }
  StartUp start;
  const char* rate_value = std::getenv(kTickRateVariable);
  const auto rate = parse_ticks_per_second(rate_value);
  if (!rate) refuse(tick_rate_error(rate_value));
  start.ticks_per_second = *rate;
  start.command_tail = command_tail_of(args);
  const std::size_t longest = longest_command_line(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  if (start.command_tail.size() > longest) refuse(command_line_error(start.command_tail.size(), longest));
  start.codeset = nl_langinfo(CODESET);
  start.screen = open_screen();
  const char* term = std::getenv("TERM");
  if (start.screen.is_terminal && term != nullptr && std::string_view(term) == "dumb") refuse(kCannotMoveCursor);
  const bool keys_on_screen = start.screen.owned && same_terminal(STDIN_FILENO, start.screen.fd);
  start.keyboard_fd = keys_on_screen ? start.screen.fd : STDIN_FILENO;
  start.stdout_fd = STDOUT_FILENO;
  start.stdout_is_screen = start.screen.fd == STDOUT_FILENO || same_terminal(STDOUT_FILENO, start.screen.fd);
  return start;
}

}  // namespace rumo
