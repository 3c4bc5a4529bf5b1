#include "platform/keys/key_input.h"

#include <poll.h>

#include <algorithm>

#include "platform/keys/key_parser.h"

namespace rumo {

KeyInput::KeyInput(int fd, Codeset codeset, Waits& waits, Clock& clock)
    : reader_(fd), codeset_(codeset), waits_(waits), clock_(clock) {}

KeyInput::Wait KeyInput::wait_once(std::int64_t deadline_ns) {
  const int fd = reader_.accepting() ? reader_.fd() : kNoDescriptor;
  switch (waits_.wait_for(fd, POLLIN, deadline_ns)) {
    case WaitResult::kReady:
      if (!reader_.read_ready(clock_.monotonic_ns())) return Wait::kHungUp;
      take_answers();
      return Wait::kCame;
    case WaitResult::kHungUp:
      if (fd != kNoDescriptor && !reader_.hung_up(clock_.monotonic_ns())) return Wait::kHungUp;
      take_answers();
      return Wait::kCame;
    case WaitResult::kSignal:
      return Wait::kCame;
    case WaitResult::kDeadline:
      break;
  }
  return Wait::kDeadline;
}

bool KeyInput::wait_for_bytes(std::int64_t deadline_ns) {
  looked_ = false;
  // Bytes already pending end the wait at once, but only once it has looked
  // for a signal.
  const std::int64_t until = reader_.pending().empty() ? deadline_ns : clock_.monotonic_ns();
  while (true) {
    switch (wait_once(until)) {
      case Wait::kCame:
        if (!reader_.pending().empty()) return true;
        break;
      case Wait::kDeadline:
        looked_ = reader_.pending().empty();
        return true;
      case Wait::kHungUp:
        return false;
    }
  }
}

KeyInput::Key KeyInput::poll(bool break_checking) {
  using Kind = Key::Kind;
  if (!looked_ && wait_once(clock_.monotonic_ns()) == Wait::kHungUp) return {Kind::kHungUp};
  looked_ = false;
  const std::int64_t deadline = reader_.last_arrival_ns() + kKeyRestWaitNs;
  while (true) {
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
        if (wait_once(deadline) == Wait::kHungUp) return {Kind::kHungUp};
        break;
    }
  }
}

void KeyInput::expect_cursor_reports(std::size_t count) {
  outstanding_ = count;
  answers_.clear();
  answers_.reserve(count);
  take_answers();
}

void KeyInput::take_answers() {
  if (outstanding_ == 0) return;
  const std::size_t before = answers_.size();
  reader_.truncate(take_cursor_reports(reader_.pending(), answers_));
  outstanding_ -= std::min(outstanding_, answers_.size() - before);
}

}  // namespace rumo
