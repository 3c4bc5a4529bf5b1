// The removal of the cursor reports from the keys read, over arbitrary
// bytes after one that says how many may be taken: what is kept is a
// subsequence of them, in order, every report taken out is a whole one, and
// none past the number.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cursor_report.h"
#include "fuzz_input.h"
#include "platform/keys/key_parser.h"

namespace {

using rumo::fuzz::kLargestReportNumber;
using rumo::fuzz::kShortestReport;
using rumo::fuzz::require;

bool is_subsequence(std::span<const unsigned char> part, std::span<const unsigned char> whole) {
  std::size_t at = 0;
  for (const unsigned char b : whole) {
    if (at < part.size() && part[at] == b) ++at;
  }
  return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte: how many reports may be taken, 255 for any number.
  const std::size_t most = data[0] == 0xFF ? SIZE_MAX : data[0];
  ++data;
  --size;
  rumo::fuzz::HeapCopy copy(data, size);
  std::vector<int> columns;
  const std::size_t kept = rumo::take_cursor_reports(copy.bytes(), columns, most);

  require(kept <= size, "no more is kept than there was");
  require(is_subsequence(copy.bytes().first(kept), {data, size}), "what is kept is a subsequence, in order");
  require(columns.size() * kShortestReport <= size - kept, "every report taken out is a whole one");
  require(columns.empty() == (kept == size), "bytes go only with a report");
  require(columns.size() <= most, "no more reports are taken than may be");
  for (const int col : columns) require(col >= 0 && col <= kLargestReportNumber, "a column stays in bounds");
  return 0;
}
