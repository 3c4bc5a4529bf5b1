#include "platform/terminal/terminal_owner.h"

#include <termios.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/process/fd_io.h"
#include "platform/screen/escape_sequences.h"
#include "platform/time/clock.h"

namespace rumo {
namespace {

// The owner a crash handler gives back through; there is one per process.
TerminalOwner* g_owner = nullptr;

// How long undoing the pointer's reports before another program runs may
// wait for a terminal that takes no more.
constexpr std::int64_t kHandOverPatienceNs = 300 * kNsPerMs;

}  // namespace

TerminalOwner::TerminalOwner(const ScreenDevice& screen, int keyboard_fd, OutputBuffer& screen_output,
                             GiveBackSeam seam, bool pointer_reports)
    : screen_(screen),
      screen_output_(screen_output),
      seam_(seam),
      // The reports come where the keys are read, or nowhere.
      pointer_reports_(pointer_reports && screen.is_terminal && same_terminal(keyboard_fd, screen.fd)) {
  modes_.adopt(keyboard_fd, false);
  if (screen.is_terminal) modes_.adopt(screen.fd, true);
  g_owner = this;
}

TerminalOwner::~TerminalOwner() {
  // Runs while g_owner is still set, so a crash in the middle of it can finish the remaining
  // steps.
  give_back(stored_prompt(), kCrashPatienceNs);
  g_owner = nullptr;
}

void TerminalOwner::set_prompt_below_scene(std::string_view bytes) {
  // The handler reads it whole or not at all: the compiler keeps the copy
  // between the two sizes only with the fences.
  prompt_size_ = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t size = std::min(bytes.size(), prompt_below_scene_.size());
  std::copy_n(bytes.begin(), size, prompt_below_scene_.begin());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  prompt_size_ = static_cast<sig_atomic_t>(size);
}

RawMode TerminalOwner::take(const sigset_t& open_mask) {
  if (taken_ == kNotTaken) taken_ = kChangingSettings;
  bool changed = false;
  const RawMode raw = modes_.enter_raw(open_mask, changed);
  if (raw != RawMode::kSet) {
    if (!changed && taken_ == kChangingSettings) taken_ = kNotTaken;
    return raw;
  }
  if (screen_.is_terminal) {
    // Again after a stop or another program: either may have left it.
    screen_output_.append(kAlternateScreenOn);
    if (pointer_reports_) {
      screen_output_.append(kPointerReportsOn);
      pointer_asked_ = true;
    }
    if (screen_shown_ == kUserScreen) {
      screen_output_.mark();
      screen_shown_ = kSwitching;
    }
  }
  taken_ = kTaken;
  return raw;
}

bool TerminalOwner::switched() const {
  return screen_shown_ == kOwnScreen || (screen_shown_ == kSwitching && screen_output_.marked_out());
}

void TerminalOwner::hand_over() {
  // What was drawn has gone out: this comes after it.
  if (pointer_asked_ && switched() && !in_background(screen_.fd)) {
    send_now(kPointerReportsOff, monotonic_now_ns() + kHandOverPatienceNs);
    pointer_asked_ = false;
  }
  if (taken_ != kNotTaken) modes_.restore();
  taken_ = kNotTaken;
  if (switched()) screen_shown_ = kOthersScreen;
}

bool TerminalOwner::turn_pointer_off(std::string_view then, std::int64_t patience_ns) {
  if (!pointer_asked_ || taken_ != kTaken || !switched() || in_background(screen_.fd)) return false;
  const std::int64_t until = monotonic_now_ns() + patience_ns;
  if (!send_now(kPointerReportsOff, until)) return false;
  pointer_asked_ = false;
  return send_now(then, until);
}

void TerminalOwner::handed_back(pid_t lent_to) {
  modes_.reclaim_foreground(lent_to);
  if (screen_shown_ == kOthersScreen) screen_shown_ = kOwnScreen;
}

void TerminalOwner::take_back_for_stop(pid_t lent_to, std::int64_t patience_ns) {
  handed_back(lent_to);
  given_back_for_stop_ = screen_.is_terminal && !in_background(screen_.fd) && switched();
  give_back({}, patience_ns);
}

void TerminalOwner::lend_again(std::int64_t patience_ns) {
  if (!std::exchange(given_back_for_stop_, false) || in_background(screen_.fd)) return;
  send_now(kAlternateScreenOn, monotonic_now_ns() + patience_ns);
  screen_shown_ = kOthersScreen;
}

void TerminalOwner::discard_output() const {
  if (screen_.is_terminal && !in_background(screen_.fd)) tcflush(screen_.fd, TCOFLUSH);
}

bool TerminalOwner::send_now(std::string_view bytes, std::int64_t until_ns) const {
  const std::string_view rest = write_now(screen_.fd, bytes, until_ns);
  if (rest.empty()) return true;
  // A terminal that takes no more: what it holds of the picture is dropped
  // for what gives it back.
  tcflush(screen_.fd, TCOFLUSH);
  return write_now(screen_.fd, rest, until_ns).empty();
}

void TerminalOwner::give_back_from_handler(pid_t ended) {
  if (g_owner == nullptr) return;
  if (ended >= 0) g_owner->handed_back(ended);
  g_owner->give_back(g_owner->stored_prompt(), kCrashPatienceNs);
}

template <typename Action>
void TerminalOwner::step(GiveBackStep step, Action action) {
  // Counts from 1, leaving 0 for no step done. After kCursorShown the count is 2, so a handler's
  // second run skips two steps and resumes at kUserScreen. A step interrupted before its count is
  // stored runs again.
  const auto number = static_cast<sig_atomic_t>(step) + 1;
  if (steps_done_ >= number) return;
  action();
  steps_done_ = number;
  if (seam_ != nullptr) seam_(step);
}

void TerminalOwner::give_back(std::string_view prompt_line, std::int64_t patience_ns) {
  const std::int64_t until = monotonic_now_ns() + patience_ns;
  const bool ours = screen_.is_terminal && !in_background(screen_.fd);
  const bool drawn = taken_ == kTaken && ours && switched();
  step(GiveBackStep::kPromptLine, [&] {
    if (drawn) send_now(prompt_line, until);
  });
  step(GiveBackStep::kCursorShown, [&] {
    if (drawn) send_now(kGiveBack, until);
  });
  step(GiveBackStep::kUserScreen, [&] {
    if (!ours || !switched()) return;
    if (pointer_asked_) {
      send_now(kPointerReportsOff, until);
      pointer_asked_ = false;
    }
    send_now(kAlternateScreenOff, until);
  });
  step(GiveBackStep::kSettings, [&] {
    if (taken_ != kNotTaken) modes_.restore();
  });
  // Another group's screen, or one that this program could not give back
  // from the background, stays to be given back later.
  if (screen_shown_ != kOthersScreen && (ours || !switched())) screen_shown_ = kUserScreen;
  taken_ = kNotTaken;
  steps_done_ = 0;
}

}  // namespace rumo
