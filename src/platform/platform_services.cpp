/*
 * Applies the rules for key polls, program ends and commands, leaving the outside work to virtual
 * ports. Ctrl-C, a plain exit and a fatal error all meet in end_program(), which reads the status
 * and the COMSPEC flag, so both must be set before it is called.
 */
#include "platform/platform_services.h"

#include <cstdlib>
#include <utility>

#include "platform/commands/messages.h"

namespace rumo {
namespace {

constexpr SjisText kCaretC = "^C";
constexpr SjisText kFatalLineEnd = "\r\n\a";

}  // namespace

PlatformServices::PlatformServices(std::string_view codeset, bool is_terminal, bool stdout_is_screen,
                                   std::string command_tail)
    : encoder_(codeset), screen_(encoder_, is_terminal, stdout_is_screen), command_tail_(std::move(command_tail)) {}

void PlatformServices::enable_break_checking() {
  turn_break_checking_on();
  break_checking_ = true;
}

bool PlatformServices::poll_key() {
  // Cleared first, so last_key() is 0 after a poll that found no key.
  last_key_ = 0;
  const KeyLook look = look_for_key(break_checking_);
  switch (look.kind) {
    case KeyLook::Kind::kKey:
      last_key_ = look.code;
      return true;
    case KeyLook::Kind::kNone:
      return false;
    case KeyLook::Kind::kBreak:
      break;
  }
  // Only kBreak gets here, and end_by_break() does not return.
  end_by_break();
}

void PlatformServices::end_by_break() {
  write_stdout(kCaretC);
  end_program();
}

void PlatformServices::exit_program() { end_program(); }

void PlatformServices::fatal_error(SjisText message) {
  write_stdout(message);
  write_stdout(kFatalLineEnd);
  exit_status_ = 1;
  end_program();
}

void PlatformServices::end_program() {
  enable_break_checking();
  end(exit_status_, comspec_missing_ ? kNoComspecExplanation : std::string_view());
  // The port never returns: nothing could go on after it.
  std::abort();
}

void PlatformServices::run_command(SjisText command) {
  const char* const named = interpreter();
  if (named == nullptr) {
    // Set before fatal_error(), which never returns: end_program() reads it to add the
    // explanation.
    comspec_missing_ = true;
    fatal_error(kNoComspecMessage);
  }
  run_interpreter(named, command);
}

}  // namespace rumo
