/*
 * Builds the bytes that make a terminal report how wide it draws each glyph, picks the row for
 * them, and turns a reported column into a width.
 */
#include "platform/screen/width_probe.h"

#include "platform/screen/escape_sequences.h"

namespace rumo {
namespace {

// A wide character's two columns and the one the cursor lands in after it.
constexpr int kColumnsNeeded = 3;
constexpr std::string_view kTwoBlanks = "  ";

}  // namespace

int width_probe_row(WindowSize window) {
  if (window.rows < 1 || window.cols < kColumnsNeeded) return 0;
  return window.rows == 1 ? 1 : kWidthProbeRow;
}

std::string width_probe_request(std::span<const std::string_view> glyphs, int row) {
  std::string request;
  for (std::string_view glyph : glyphs) {
    // Every glyph starts over at column 1, so one report does not depend on the widths before it.
    request += CursorPosition(row, 1).bytes();
    request += glyph;
    request += kCursorReportRequest;
  }
  return request;
}

std::string width_probe_cleanup(int row) {
  std::string cleanup(CursorPosition(row, 1).bytes());
  cleanup += kTwoBlanks;
  return cleanup;
}

int columns_from_report(int report_col) {
  const int columns = report_col - 1;
  // Column 3 gives 2; columns 1 and 5 give 0.
  return columns == 1 || columns == 2 ? columns : 0;
}

}  // namespace rumo
