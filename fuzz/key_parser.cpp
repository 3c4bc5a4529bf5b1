// The key parser over arbitrary bytes: the first byte chooses the codeset,
// whether more bytes may come, whether break checking is on and whether the
// pointer's reports are read; the rest is what is pending. Every escape
// sequence in it is scanned on its own too.
#include "platform/keys/key_parser.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "cursor_report.h"
#include "fuzz_input.h"

namespace {

using rumo::Codeset;
using rumo::EscapeScan;
using rumo::ParsedKey;
using rumo::fuzz::kLargestReportNumber;
using rumo::fuzz::kShortestReport;
using rumo::fuzz::require;

// The two low bits of the mode byte index this array, so it must keep four entries, and a new
// order would change which codeset an existing input selects.
constexpr std::array kCodesets = {Codeset::kUtf8, Codeset::kShiftJis, Codeset::kEucJp, Codeset::kOther};
constexpr unsigned char kEscape = 0x1B;

// The longest character that is one key, escape sequences aside.
std::size_t longest_character(Codeset codeset) {
  // kOther leaves the switch for the final return, so one byte is its limit.
  switch (codeset) {
    case Codeset::kUtf8:
      return 4;
    case Codeset::kEucJp:
      return 3;
    case Codeset::kShiftJis:
      return 2;
    case Codeset::kOther:
      break;
  }
  return 1;
}

// `bytes` must not be empty, since the first check asks for a length from 1 to its size.
void check_scan(std::span<const unsigned char> bytes, bool more_may_come, bool pointer_reports) {
  const EscapeScan scan = rumo::scan_escape(bytes, more_may_come, pointer_reports);
  require(scan.length >= 1 && scan.length <= bytes.size(), "a scan covers the escape and no more than there is");
  require(more_may_come || scan.kind != EscapeScan::Kind::kIncomplete, "no unfinished scan when nothing more can come");
  require(scan.kind != EscapeScan::Kind::kLoneEscape || scan.length == 1, "a lone escape is one byte");
  require(scan.row >= 0 && scan.row <= kLargestReportNumber && scan.col >= 0 && scan.col <= kLargestReportNumber,
          "a report's row and column stay in bounds");
  if (scan.report_form) {
    require(scan.kind != EscapeScan::Kind::kIncomplete && scan.length >= kShortestReport,
            "a report is a whole sequence");
  }
  // Because a cursor report must also have report_form set, the minimum length checked above holds
  // for it too.
  if (scan.kind == EscapeScan::Kind::kCursorReport) {
    require(scan.report_form && scan.row >= 2, "only a report of row 2 or below is the probe's answer");
  }
  require(pointer_reports || scan.kind != EscapeScan::Kind::kPointerReport,
          "a pointer report only where they are read");
}

// Drains `pending` one call at a time, each call seeing what the last one left. It ends when
// nothing is left or the parser asks for more.
void check_keys(std::span<const unsigned char> pending, Codeset codeset, bool more_may_come, bool break_checking,
                bool pointer_reports) {
  while (!pending.empty()) {
    const ParsedKey key = rumo::parse_key(pending, codeset, more_may_come, break_checking, pointer_reports);
    // This has to come before the subspan below, which is undefined for an offset past the end.
    require(key.consumed <= pending.size(), "what is consumed never exceeds what is pending");
    // Handled before the progress check, so a result that asks for more may consume nothing.
    if (key.kind == ParsedKey::Kind::kNeedMore) {
      require(more_may_come, "no need for more when nothing more can come");
      return;
    }
    // Without progress the loop would parse the same bytes forever.
    require(key.consumed > 0, "every call makes progress");
    require(key.kind != ParsedKey::Kind::kBreak || break_checking, "a break only while break checking is on");
    require(key.kind != ParsedKey::Kind::kNone || key.consumed == pending.size(),
            "no key only when all that was pending were answers");
    // Sequences that start with an escape may be longer than a character, and kNone has to consume
    // all that is pending, whatever its length, so neither is held to this limit.
    if (pending[0] != kEscape && key.kind != ParsedKey::Kind::kNone) {
      require(key.consumed <= longest_character(codeset), "a character is no longer than its codeset allows");
    }
    pending = pending.subspan(key.consumed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned char mode = data[0];
  // For example, mode 0x16 picks index 2, kEucJp, with more to come, break checking off and
  // pointer reports on. The top three bits are ignored.
  const Codeset codeset = kCodesets[mode & 3];
  const bool more_may_come = (mode & 4) != 0;
  const bool break_checking = (mode & 8) != 0;
  const bool pointer_reports = (mode & 16) != 0;
  rumo::fuzz::HeapCopy copy(data + 1, size - 1);
  // The span owns nothing, so `copy` must outlive both checks.
  const std::span<const unsigned char> pending = copy.bytes();

  check_keys(pending, codeset, more_may_come, break_checking, pointer_reports);
  // Starts at each escape byte, even one inside a sequence that check_keys took whole, so the
  // scans may overlap. As i is below the size, the subspan is never empty.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (pending[i] == kEscape) check_scan(pending.subspan(i), more_may_come, pointer_reports);
  }
  return 0;
}
