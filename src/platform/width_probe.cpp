/*
 * Measures glyph widths by drawing each one and reading back where the cursor went. probe_widths()
 * sends all the requests in one go, then waits for the answers under a single deadline;
 * take_cursor_reports() separates such answers from other input bytes.
 */
#include "platform/width_probe.h"

#include <algorithm>

#include "platform/escape_sequences.h"
#include "platform/key_parser.h"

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

std::size_t take_cursor_reports(std::span<unsigned char> bytes, std::vector<int>& columns) {
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t length = 1;
    if (bytes[i] == 0x1B) {
      const EscapeScan scan = scan_escape(bytes.subspan(i), true);
      if (scan.report_form) {
        columns.push_back(scan.col);
        i += scan.length;
        continue;
      }
      // An unfinished sequence may be an answer still arriving: kept whole.
      length = scan.kind == EscapeScan::Kind::kIncomplete ? bytes.size() - i : scan.length;
    }
    // Compacts in place: kept never passes i, so the forward copy is sound even when the ranges
    // overlap. In "a", a six-byte report and "b", the "b" moves from index 7 to 1.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), length,
                bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += length;
    i += length;
  }
  return kept;
}

int columns_from_report(int report_col) {
  // The glyph was drawn from column 1, so a report of 3 means two columns; a report of 5 would
  // mean four and gives 0.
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
    // Anything but kCame ends the wait, and the answers gathered so far are still returned after
    // the cleanup.
    if (answers.wait_once(deadline) != KeyInput::Wait::kCame) break;
  }
  screen.append(kWidthProbeCleanup);
  screen.flush();
  return answers.answers();
}

}  // namespace rumo
