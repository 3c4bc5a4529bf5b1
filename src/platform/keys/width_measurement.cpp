/*
 * Measures drawn character widths by asking the terminal for cursor reports. The constructor picks
 * the input the answers come through and encodes the glyphs; request() must be sent before
 * answers() waits, and cleanup() follows. An empty glyphs_ marks a measurement that asks nothing,
 * so each early return in the constructor leaves it empty.
 */
#include "platform/keys/width_measurement.h"

#include "platform/screen/width_probe.h"
#include "platform/terminal/screen_device.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/window_query.h"

namespace rumo {

WidthMeasurement::WidthMeasurement(std::span<const SjisText> characters, TextEncoder& encoder, KeyInput& keys,
                                   int keyboard_fd, int screen_fd, Waiter& waiter, Clock& clock)
    : row_(width_probe_row(window_size(screen_fd))), input_(&keys), clock_(clock) {
  if (row_ == 0 || characters.empty()) return;
  if (!same_terminal(keyboard_fd, screen_fd)) {
    if (!is_readable(screen_fd)) return;
    // input_ now points into this object's own_input_, so the caller's keys are left alone.
    input_ = &own_input_.emplace(screen_fd, encoder.codeset(), waiter, clock);
  } else if (keys.holds_input()) {
    return;
  }
  glyphs_.reserve(characters.size());
  for (SjisText c : characters) glyphs_.push_back(encoder.glyph(c));
}

std::string WidthMeasurement::request() const { return width_probe_request(glyphs_, row_); }

std::string WidthMeasurement::cleanup() const { return width_probe_cleanup(row_); }

WidthMeasurement::Answers WidthMeasurement::answers() {
  Answers answers;
  if (!asks()) return answers;
  KeyInput& input = *input_;
  input.expect_cursor_reports(glyphs_.size(), clock_.monotonic_ns() + kWidthProbeDeadlineNs);
  while (input.outstanding_reports() > 0 && !input.at_end()) {
    const WaitResult result = input.wait_once(input.answers_due_ns());
    if (result == WaitResult::kDeadline) break;
    // A signal is noted without leaving the loop; a later hang-up or failure overwrites it.
    if (result == WaitResult::kSignal) answers.ended = result;
    if (result == WaitResult::kHungUp || result == WaitResult::kFailed) {
      answers.ended = result;
      break;
    }
  }
  answers.columns.assign(glyphs_.size(), 0);
  const std::vector<int>& reported = input.answers();
  // Reports pair with glyphs by position: three glyphs and two reports leave the third at 0.
  for (std::size_t i = 0; i < glyphs_.size() && i < reported.size(); ++i) {
    answers.columns[i] = columns_from_report(reported[i]);
  }
  return answers;
}

}  // namespace rumo
