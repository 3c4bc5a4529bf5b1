/*
 * Turns the command line and the environment into the StartUp from which RealPlatform is built, or
 * ends the process first. Requests for help or the version are answered on standard output with
 * status 0; whatever is refused is explained on standard error with status 1. The tick rate and
 * the length of the command tail are checked before the screen is opened.
 */
#include <langinfo.h>
#include <poll.h>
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

#include "platform/commands/command_line.h"
#include "platform/process/fd_io.h"
#include "platform/process/start_up.h"
#include "platform/time/tick_rate.h"

namespace rumo {
namespace {

constexpr std::string_view kCannotMoveCursor =
    "rumo: this terminal cannot move the cursor (TERM=dumb); rumo needs one that can\n";

[[noreturn]] void refuse(std::string_view message) {
  write_fully(STDERR_FILENO, message, nullptr);
  std::exit(1);
}

// Standard output may have been left non-blocking by whoever shares it.
class AnswerWrite final : public WriteWatcher {
 public:
  void wait_writable(int fd) override {
    pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, -1);
  }
  // Kept for `answer`, which picks the exit status from it once write_fully is back; 0 means that
  // no failure was reported.
  void on_failure(int, int error) override { error_ = error; }
  int error() const { return error_; }

 private:
  int error_ = 0;
};

// A reader that has gone ends the program as SIGPIPE does, silently, also when
// SIGPIPE was ignored from the start; any other failure is told.
[[noreturn]] void answer(std::string_view text) {
  AnswerWrite write;
  write_fully(STDOUT_FILENO, text, &write);
  if (write.error() == 0) std::exit(0);
  // With SIGPIPE at its default the signal has already ended the process during the write; this
  // gives the status a shell would show for that, 128 + 13 = 141 on Linux.
  if (write.error() == EPIPE) std::exit(128 + SIGPIPE);
  refuse("rumo: write error: " + std::string(std::strerror(write.error())) + "\n");
}

}  // namespace

StartUp start_up(int argc, char** argv) {
  // Has to come before nl_langinfo below, which would otherwise report the codeset of the "C"
  // locale. The other categories stay as they are.
  std::setlocale(LC_CTYPE, "");
  Arguments arguments = read_arguments(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
  // `answer` and `refuse` do not return, so no case runs into the next.
  switch (arguments.request) {
    case CommandLineRequest::kHelp:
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
  if (!rate) refuse(tick_rate_error(rate_value));
  start.ticks_per_second = *rate;
  start.command_tail = std::move(arguments.command_tail);
  const std::size_t longest = longest_command_line(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  if (start.command_tail.size() > longest) refuse(command_line_error(start.command_tail.size(), longest));
  start.codeset = nl_langinfo(CODESET);
  start.screen = open_screen();
  const char* term = std::getenv("TERM");
  // Output that goes elsewhere than to a terminal passes even with TERM=dumb, and so does a
  // terminal with TERM unset.
  if (start.screen.is_terminal && term != nullptr && std::string_view(term) == "dumb") refuse(kCannotMoveCursor);
  start.keyboard_fd = STDIN_FILENO;
  start.stdout_fd = STDOUT_FILENO;
  return start;
}

}  // namespace rumo
