#include "platform/screen/width_probe.h"

#include "platform/screen/escape_sequences.h"

namespace rumo {

std::string width_probe_request(std::span<const std::string_view> glyphs) {
  std::string request;
  for (std::string_view glyph : glyphs) {
    request += CursorPosition(kWidthProbeRow, 1).bytes();
    request += glyph;
    request += kCursorReportRequest;
  }
  return request;
}

int columns_from_report(int report_col) {
  const int columns = report_col - 1;
  return columns == 1 || columns == 2 ? columns : 0;
}

std::vector<int> probe_widths(std::span<const std::string_view> glyphs, OutputBuffer& screen, KeyInput& answers,
                              Clock& clock) {
  screen.append(width_probe_request(glyphs));
  screen.flush();
  answers.expect_cursor_reports(glyphs.size());
  const std::int64_t deadline = clock.monotonic_ns() + kWidthProbeDeadlineNs;
  while (answers.outstanding_reports() > 0 && !answers.at_end()) {
    if (answers.wait_once(deadline) != KeyInput::Wait::kCame) break;
  }
  screen.append(kWidthProbeCleanup);
  screen.flush();
  return answers.answers();
}

}  // namespace rumo
