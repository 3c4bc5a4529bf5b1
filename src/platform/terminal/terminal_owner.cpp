#include "platform/terminal/terminal_owner.h"

#include <termios.h>
#include <unistd.h>

#include "platform/process/fd_io.h"
#include "platform/screen/escape_sequences.h"

namespace rumo {
namespace {

// The owner a crash handler gives back through; there is one per process.
TerminalOwner* g_owner = nullptr;

// How long each give-back write waits for a terminal that takes no more.
constexpr int kGiveBackPatienceMs = 100;

}  // namespace

TerminalOwner::TerminalOwner(const ScreenDevice& screen, int keyboard_fd, OutputBuffer& screen_output)
    : screen_(screen), keyboard_fd_(keyboard_fd), screen_output_(screen_output) {
  modes_.adopt(keyboard_fd, false);
  if (screen.is_terminal) modes_.adopt(screen.fd, true);
  g_owner = this;
}

TerminalOwner::~TerminalOwner() {
  give_back(kPromptBelowScene);
  g_owner = nullptr;
}

RawMode TerminalOwner::take(bool hide_cursor, const sigset_t& open_mask) {
  if (taken_ == kNotTaken) taken_ = kChangingSettings;
  bool changed = false;
  const RawMode raw = modes_.enter_raw(open_mask, changed);
  if (raw != RawMode::kSet) {
    if (!changed && taken_ == kChangingSettings) taken_ = kNotTaken;
    return raw;
  }
  if (screen_.is_terminal) {
    screen_output_.append(kAutowrapOff);
    if (hide_cursor) screen_output_.append(kHideCursor);
  }
  taken_ = kTaken;
  return raw;
}

void TerminalOwner::give_back(std::string_view prompt_line) { give_back_now(prompt_line, kGiveBack); }

void TerminalOwner::hand_over() { give_back_now({}, kAutowrapOn); }

void TerminalOwner::discard_output() const {
  if (screen_.is_terminal && !in_background(screen_.fd)) tcflush(screen_.fd, TCOFLUSH);
}

void TerminalOwner::discard_input() const {
  if (isatty(keyboard_fd_) && !in_background(keyboard_fd_)) tcflush(keyboard_fd_, TCIFLUSH);
}

void TerminalOwner::give_back_from_handler() {
  if (g_owner != nullptr) g_owner->give_back_now(kPromptBelowScene, kGiveBack);
}

void TerminalOwner::give_back_now(std::string_view first, std::string_view second) {
  if (taken_ == kNotTaken) return;
  if (taken_ == kTaken && screen_.is_terminal && !in_background(screen_.fd)) {
    write_now(screen_.fd, first, kGiveBackPatienceMs);
    write_now(screen_.fd, second, kGiveBackPatienceMs);
  }
  modes_.restore();
  taken_ = kNotTaken;
}

}  // namespace rumo
