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

}  // namespace rumo
