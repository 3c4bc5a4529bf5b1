/*
 * Turns pointer reports off with a cursor report request behind, then drains the keys until that
 * report or a time limit.
 */
#include "platform/keys/pointer_reports_end.h"

#include <algorithm>

#include "platform/screen/escape_sequences.h"

namespace rumo {

WaitResult end_pointer_reports(TerminalOwner& terminal, KeyInput& keys, Clock& clock, std::int64_t deadline_ns) {
  const std::int64_t now = clock.monotonic_ns();
  if (now >= deadline_ns) return WaitResult::kReady;
  // With less time left than kPointerEndAnswerNs, due equals deadline_ns.
  const std::int64_t due = std::min(deadline_ns, now + kPointerEndAnswerNs);
  if (!terminal.turn_pointer_off(kCursorReportRequest, due - now)) return WaitResult::kReady;
  keys.expect_cursor_reports(1, due);
  return keys.take_out_answers(deadline_ns);
}

}  // namespace rumo
