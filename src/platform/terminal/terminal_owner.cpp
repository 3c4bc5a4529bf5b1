#include <fcntl.h>

#include "platform/screen/escape_sequences.h"
#include "platform/process/signals.h"
#include "platform/terminal/terminal_owner.h"

namespace rumo {
namespace {

// The owner a crash handler gives back through; there is one per process.
TerminalOwner* g_owner = nullptr;

}  // namespace

TerminalOwner::TerminalOwner(const ScreenDevice& screen, int keyboard_fd, int stdout_fd, WriteWatcher& watcher)
    : screen_(screen), watcher_(watcher) {
  modes_.adopt(keyboard_fd, false);
  if (screen.is_terminal) modes_.adopt(screen.fd, true);
  outputs_[output_count_++].fd = screen.fd;
  if (stdout_fd != screen.fd) outputs_[output_count_++].fd = stdout_fd;
  g_owner = this;
}

TerminalOwner::~TerminalOwner() {
  give_back(kPromptBelowScene);
  g_owner = nullptr;
}

void TerminalOwner::take(bool hide_cursor) {
  modes_.enter_raw();
  for (std::size_t i = 0; i < output_count_; ++i) {
    Output& out = outputs_[i];
    out.flags = fcntl(out.fd, F_GETFL);
    // A write that would block then waits where a signal can still end the program.
    if (out.flags >= 0) fcntl(out.fd, F_SETFL, out.flags | O_NONBLOCK);
  }
  taken_ = 1;
  if (screen_.is_terminal) {
    write_fully(screen_.fd, kAutowrapOff, &watcher_);
    if (hide_cursor) write_fully(screen_.fd, kHideCursor, &watcher_);
  }
}

void TerminalOwner::give_back(std::string_view prompt_line) { give_back_now(prompt_line, kGiveBack); }

void TerminalOwner::hand_over() { give_back_now({}, kAutowrapOn); }

void TerminalOwner::take_back(bool hide_cursor) {
  modes_.reclaim_foreground();
  take(hide_cursor);
}

bool TerminalOwner::suspend(std::string_view prompt_line, bool hide_cursor, SignalHandling& signals) {
  const bool was_taken = taken();
  give_back(prompt_line);
  signals.stop();
  if (was_taken) take(hide_cursor);
  return was_taken;
}

bool TerminalOwner::resume(bool hide_cursor) {
  if (!taken()) return false;
  take(hide_cursor);
  return true;
}

void TerminalOwner::give_back_from_handler() {
  if (g_owner != nullptr) g_owner->give_back_now(kPromptBelowScene, kGiveBack);
}

void TerminalOwner::give_back_now(std::string_view first, std::string_view second) {
  if (!taken_) return;
  taken_ = 0;
  if (screen_.is_terminal) {
    write_now(screen_.fd, first);
    write_now(screen_.fd, second);
  }
  modes_.restore();
  for (std::size_t i = 0; i < output_count_; ++i) {
    if (outputs_[i].flags >= 0) fcntl(outputs_[i].fd, F_SETFL, outputs_[i].flags);
  }
}

}  // namespace rumo
