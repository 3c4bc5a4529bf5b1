#include "platform/keys/key_input.h"

#include <poll.h>

#include <algorithm>

#include "platform/keys/key_parser.h"

namespace rumo {

KeyInput::KeyInput(int fd, Codeset codeset, Waiter& waiter, Clock& clock)
    : reader_(fd), codeset_(codeset), waiter_(waiter), clock_(clock) {}

WaitResult KeyInput::fail(std::string_view what, int error) {
  failure_ = what;
  error_ = error;
  return WaitResult::kFailed;
}

WaitResult KeyInput::read_ready() {
  switch (reader_.read_ready(clock_.monotonic_ns())) {
    case ReadResult::kRead:
      take_answers();
      return WaitResult::kReady;
    case ReadResult::kHungUp:
      return WaitResult::kHungUp;
    case ReadResult::kFailed:
      break;
  }
  return fail("cannot read the keys", reader_.error());
}

WaitResult KeyInput::wait_once(std::int64_t deadline_ns) {
  const WaitResult result = waiter_.wait_for(watched_fd(), POLLIN, deadline_ns);
  switch (result) {
    case WaitResult::kReady:
      return read_ready();
    case WaitResult::kHungUp:
      // What a pipe or a file still holds is read to its end.
      if (reader_.hung_up(clock_.monotonic_ns()) == ReadResult::kHungUp) return WaitResult::kHungUp;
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
  looked_ = false;
  while (true) {
    // Bytes already pending end the wait at once, but only once it has
    // looked for a signal.
    const std::int64_t until = reader_.pending().empty() ? deadline_ns : clock_.monotonic_ns();
    const WaitResult result = wait_once(until);
    switch (result) {
      case WaitResult::kReady:
        if (!reader_.pending().empty()) return result;
        break;
      case WaitResult::kDeadline:
        if (!reader_.pending().empty()) return WaitResult::kReady;
        looked_ = true;
        return result;
      case WaitResult::kSignal:
      case WaitResult::kHungUp:
      case WaitResult::kFailed:
        return result;
    }
  }
}

KeyInput::Key KeyInput::poll(bool break_checking) {
  using Kind = Key::Kind;
  const auto ended_by = [](WaitResult result) -> Key {
    switch (result) {
      case WaitResult::kSignal:
        return {Kind::kSignal};
      case WaitResult::kHungUp:
        return {Kind::kHungUp};
      case WaitResult::kFailed:
        return {Kind::kFailed};
      case WaitResult::kReady:
      case WaitResult::kDeadline:
        break;
    }
    return {Kind::kNone};
  };
  if (!looked_) {
    const Key ended = ended_by(wait_once(clock_.monotonic_ns()));
    if (ended.kind != Kind::kNone) return ended;
  }
  looked_ = false;
  while (true) {
    // Counted from the last byte that came, so that a key still arriving
    // in pieces is taken whole.
    const std::int64_t deadline = reader_.last_arrival_ns() + kKeyRestWaitNs;
    const bool more_may_come = !reader_.at_end() && clock_.monotonic_ns() < deadline;
    const ParsedKey key = parse_key(reader_.pending(), codeset_, more_may_come, break_checking);
    reader_.consume(key.consumed);
    switch (key.kind) {
      case ParsedKey::Kind::kKey:
        return {Kind::kKey, key.code};
      case ParsedKey::Kind::kNone:
        return {Kind::kNone};
      case ParsedKey::Kind::kBreak:
        return {Kind::kBreak};
      case ParsedKey::Kind::kNeedMore:
        if (const Key ended = ended_by(wait_once(deadline)); ended.kind != Kind::kNone) return ended;
        break;
    }
  }
}

bool KeyInput::break_pending() const { return std::ranges::find(reader_.pending(), kCtrlC) != reader_.pending().end(); }

void KeyInput::expect_cursor_reports(std::size_t count, std::int64_t deadline_ns) {
  outstanding_ = count;
  answers_due_ns_ = deadline_ns;
  answers_.clear();
  answers_.reserve(count);
  take_answers();
}

void KeyInput::take_answers() {
  if (outstanding_ == 0) return;
  if (clock_.monotonic_ns() >= answers_due_ns_ + kLateAnswerNs) {
    outstanding_ = 0;
    return;
  }
  const std::size_t before = answers_.size();
  reader_.truncate(take_cursor_reports(reader_.pending(), answers_, outstanding_));
  outstanding_ -= answers_.size() - before;
}

}  // namespace rumo
