/*
 * Turns the bytes of an input descriptor into keys, with the terminal's cursor reports taken out
 * first. Bytes pass from waiter_ to reader_, then through take_answers, and what stays pending is
 * parsed by poll. looked_ records that a wait has just run out with nothing there, which lets the
 * next poll answer without another system call; whatever waits again or finds a key must reset it.
 */
#include "platform/keys/key_input.h"

#include <poll.h>

#include <algorithm>
#include <limits>

#include "platform/keys/key_parser.h"

namespace rumo {
namespace {

constexpr std::size_t kSingleByte = 1;
constexpr std::size_t kAllThereIs = std::numeric_limits<std::size_t>::max();

// The other two results, ready and deadline, let the caller go on to parse what it has.
bool ends_a_look(WaitResult result) {
  return result == WaitResult::kSignal || result == WaitResult::kHungUp || result == WaitResult::kFailed;
}

}  // namespace

KeyInput::KeyInput(int fd, Codeset codeset, Waiter& waiter, Clock& clock, bool pointer_reports)
    : reader_(fd), codeset_(codeset), pointer_reports_(pointer_reports), waiter_(waiter), clock_(clock) {}

WaitResult KeyInput::fail(std::string_view what, int error) {
  failure_ = what;
  error_ = error;
  return WaitResult::kFailed;
}

// Reads without a limit only while reports are awaited; otherwise one byte is taken and those
// behind it stay in the descriptor.
std::size_t KeyInput::read_limit(Reading reading) const {
  return reading == Reading::kKeyByKey && outstanding_reports() > 0 ? kAllThereIs : kSingleByte;
}

WaitResult KeyInput::read_ready(Reading reading) {
  switch (reader_.read_ready(clock_.monotonic_ns(), read_limit(reading))) {
    case ReadResult::kRead:
      // Done straight after the read, before anything can parse a report as a key.
      take_answers();
      return WaitResult::kReady;
    case ReadResult::kHungUp:
      return WaitResult::kHungUp;
    case ReadResult::kFailed:
      break;
  }
  return fail("cannot read the keys", reader_.error());
}

// Ready does not promise a pending byte: all that was read may have been answers. Callers have to
// look at what is pending.
WaitResult KeyInput::wait_once(std::int64_t deadline_ns, Reading reading) {
  looked_ = false;
  const WaitResult result = waiter_.wait_for(watched_fd(), POLLIN, deadline_ns);
  switch (result) {
    case WaitResult::kReady:
      return read_ready(reading);
    case WaitResult::kHungUp:
      // What a pipe or a file still holds is read to its end.
      if (reader_.hung_up(clock_.monotonic_ns(), read_limit(reading)) == ReadResult::kHungUp) {
        return WaitResult::kHungUp;
      }
      take_answers();
      return WaitResult::kReady;
    case WaitResult::kFailed:
      return fail("cannot wait for input", waiter_.error());
    case WaitResult::kSignal:
    case WaitResult::kDeadline:
      break;
  }
  return result;
}

WaitResult KeyInput::wait_for_bytes(std::int64_t deadline_ns) {
  if (!reader_.pending().empty()) {
    // Bytes are there already, so this watches no descriptor and does not wait; it only lets a
    // signal or a failure come first.
    const WaitResult result = waiter_.wait_for(kNoDescriptor, 0, clock_.monotonic_ns());
    if (result == WaitResult::kFailed) return fail("cannot wait for input", waiter_.error());
    return result == WaitResult::kSignal ? result : WaitResult::kReady;
  }
  while (true) {
    const WaitResult result = wait_once(deadline_ns);
    switch (result) {
      case WaitResult::kReady:
        if (!reader_.pending().empty()) return result;
        // Only answers came, so the wait goes on towards the same deadline.
        break;
      case WaitResult::kDeadline:
        looked_ = true;
        return result;
      case WaitResult::kSignal:
      case WaitResult::kHungUp:
      case WaitResult::kFailed:
        return result;
    }
  }
}

bool KeyInput::lone_lead_byte() const {
  const auto pending = reader_.pending();
  return codeset_ == Codeset::kShiftJis && pending.size() == 1 && is_keyboard_lead_byte(pending[0]);
}

KeyInput::Key KeyInput::poll(bool break_checking) {
  using Kind = Key::Kind;
  // The tick without a key, which is nearly every tick.
  if (looked_ && reader_.pending().empty()) return {Kind::kNone};
  if (!looked_ && reader_.pending().empty()) {
    if (const WaitResult result = wait_once(clock_.monotonic_ns()); ends_a_look(result)) {
      return {Kind::kWaitEnded, 0, result};
    }
  }
  // The byte may be the first half of a double-byte character, so one look without waiting is made
  // for the second before parsing.
  if (lone_lead_byte()) {
    if (const WaitResult result = wait_once(clock_.monotonic_ns()); ends_a_look(result)) {
      return {Kind::kWaitEnded, 0, result};
    }
  }
  // A key read some time ago, as a send that waited for room holds one,
  // takes what the input holds of it now.
  bool looked_for_rest = false;
  while (true) {
    // Counted from the last byte that came, so that a key still arriving
    // in pieces is taken whole.
    const std::int64_t deadline = reader_.last_arrival_ns() + kKeyRestWaitNs;
    // At least one look is made, even if the deadline passed before this call. When that look
    // finds nothing, the parser is told that no more will come and must settle the bytes it has.
    // When it brings a byte, the deadline moves on and parsing starts again.
    const bool more_may_come = !reader_.at_end() && (!looked_for_rest || clock_.monotonic_ns() < deadline);
    const ParsedKey key = parse_key(reader_.pending(), codeset_, more_may_come, break_checking, pointer_reports_);
    reader_.consume(key.consumed);
    switch (key.kind) {
      case ParsedKey::Kind::kKey:
        // Another may have come after it.
        looked_ = false;
        return {Kind::kKey, key.code};
      case ParsedKey::Kind::kNone:
        return {Kind::kNone};
      case ParsedKey::Kind::kBreak:
        looked_ = false;
        return {Kind::kBreak};
      case ParsedKey::Kind::kNeedMore:
        // Past the deadline, only a look.
        if (const WaitResult result = wait_once(deadline); ends_a_look(result)) {
          return {Kind::kWaitEnded, 0, result};
        } else if (result == WaitResult::kDeadline) {
          looked_for_rest = true;
        }
        break;
    }
  }
}

bool KeyInput::break_pending() const { return holds_break(reader_.pending(), codeset_, pointer_reports_); }

void KeyInput::expect_cursor_reports(std::size_t count, std::int64_t deadline_ns) {
  answers_.expect(count, deadline_ns);
  // Reports read before this call may already be pending, and no later read would be needed to
  // bring them.
  take_answers();
}

// Waits until the answers have come, the input ends or the time is up; a signal does not stop it.
// Call it only where typed keys may be lost: once it has waited for answers, it drops everything
// pending.
WaitResult KeyInput::take_out_answers(std::int64_t deadline_ns) {
  if (outstanding_reports() == 0) return WaitResult::kReady;
  while (outstanding_reports() > 0 && !reader_.at_end() && clock_.monotonic_ns() < deadline_ns) {
    // No later than until_ns, after which no answer is awaited and waiting on would gain nothing.
    const WaitResult result = wait_once(std::min(deadline_ns, answers_.until_ns()));
    if (result == WaitResult::kHungUp || result == WaitResult::kFailed) return result;
  }
  reader_.consume(reader_.pending().size());
  return WaitResult::kReady;
}

// take moves the bytes it keeps to the front and returns their number; truncating drops the
// leftovers behind them.
void KeyInput::take_answers() { reader_.truncate(answers_.take(reader_.pending(), clock_.monotonic_ns())); }

}  // namespace rumo
