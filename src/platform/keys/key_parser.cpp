/*
 * Turns the front of a run of pending input bytes into one key, a break or a request for more
 * bytes, keeping no state between calls. parse_key measures what begins with ESC through
 * scan_escape, passes over the terminal's cursor reports, then reads one character by the rules of
 * the codeset. The caller drops the consumed bytes and calls again, as holds_break does in its
 * search for a Ctrl-C. take_cursor_reports uses the same scan to lift answers out of a buffer,
 * wherever they stand.
 */
#include "platform/keys/key_parser.h"

#include <algorithm>

#include "platform/screen/width_probe.h"

namespace rumo {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr std::uint16_t kCtrlC = 0x03;
// ESC "[M", then the button, the column and the row, a byte each.
constexpr std::size_t kOldPointerReportLength = 6;

bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// DEL and NUL read as escape; every other byte as itself.
std::uint16_t mapped(unsigned char b) { return (b == 0x7F || b == 0x00) ? kEscapeKey : b; }

bool is_break(std::uint16_t code, bool break_checking) { return break_checking && code == kCtrlC; }

// How far a multi-byte character at the front of `bytes` reaches.
struct Character {
  enum class Kind { kComplete, kIncomplete, kInvalid };
  Kind kind;
  std::size_t length = 0;
  std::uint16_t code = 0;
};

// Checks the `length` bytes of a character whose first byte is valid: byte i
// must lie within ranges[i - 1]. An input that ends early is incomplete only
// when every byte so far fits.
struct Range {
  unsigned char low, high;
};
Character expect(std::span<const unsigned char> bytes, std::size_t length, std::span<const Range> ranges) {
  for (std::size_t i = 1; i < length; ++i) {
    // The end of the input counts only once byte i is reached, so an earlier misfit wins: E2h then
    // "q" is invalid at i = 1, though the third byte is missing as well.
    if (i >= bytes.size()) return {Character::Kind::kIncomplete};
    if (!in(bytes[i], ranges[i - 1].low, ranges[i - 1].high)) return {Character::Kind::kInvalid};
  }
  return {Character::Kind::kComplete, length};
}

Character utf8_character(std::span<const unsigned char> bytes) {
  constexpr Range kTail = {0x80, 0xBF};
  const unsigned char b = bytes[0];
  Character c{Character::Kind::kInvalid};
  std::uint32_t point = 0;
  if (in(b, 0xC2, 0xDF)) {
    const Range r[] = {kTail};
    c = expect(bytes, 2, r);
    point = b & 0x1F;
  } else if (in(b, 0xE0, 0xEF)) {
    // The second byte's range shuts out overlong forms and surrogates.
    const Range second = b == 0xE0 ? Range{0xA0, 0xBF} : b == 0xED ? Range{0x80, 0x9F} : kTail;
    const Range r[] = {second, kTail};
    c = expect(bytes, 3, r);
    point = b & 0x0F;
  } else if (in(b, 0xF0, 0xF4)) {
    const Range second = b == 0xF0 ? Range{0x90, 0xBF} : b == 0xF4 ? Range{0x80, 0x8F} : kTail;
    const Range r[] = {second, kTail, kTail};
    c = expect(bytes, 4, r);
    point = b & 0x07;
  }
  if (c.kind != Character::Kind::kComplete) return c;
  // Each later byte adds six bits: for E2 96 A0 the point goes from 2h to 96h and then to 25A0h.
  for (std::size_t i = 1; i < c.length; ++i) point = (point << 6) | (bytes[i] & 0x3F);
  // A code has 16 bits, so a larger point is held at FFFFh. Cutting it off instead would turn
  // 10003h into 0003h, the code of Ctrl-C.
  c.code = static_cast<std::uint16_t>(std::min<std::uint32_t>(point, 0xFFFF));
  return c;
}

Character euc_jp_character(std::span<const unsigned char> bytes) {
  constexpr Range kRow = {0xA1, 0xFE};
  const unsigned char b = bytes[0];
  Character c{Character::Kind::kInvalid};
  if (in(b, 0xA1, 0xFE)) {
    const Range r[] = {kRow};
    c = expect(bytes, 2, r);
  } else if (b == 0x8E) {  // a half-width katakana
    const Range r[] = {{0xA1, 0xDF}};
    c = expect(bytes, 2, r);
  } else if (b == 0x8F) {  // a character of the supplementary set
    const Range r[] = {kRow, kRow};
    c = expect(bytes, 3, r);
  }
  if (c.kind != Character::Kind::kComplete) return c;
  c.code = c.length == 2 ? static_cast<std::uint16_t>(b << 8 | bytes[1]) : 0xFFFF;
  return c;
}

// Digits, ";", digits and nothing else.
bool is_cursor_report(std::span<const unsigned char> params, int& row, int& col) {
  int values[2] = {0, 0};
  int index = 0;
  bool digits = false;
  for (unsigned char b : params) {
    if (b == ';') {
      if (!digits || index == 1) return false;
      index = 1;
      digits = false;
    } else if (in(b, '0', '9')) {
      // The cap keeps a long run of digits from overflowing: the sum is at most 1,000,009 before
      // it is cut back to 100,000.
      values[index] = std::min(values[index] * 10 + (b - '0'), 100000);
      digits = true;
    } else {
      return false;
    }
  }
  if (index != 1 || !digits) return false;
  row = values[0];
  col = values[1];
  return true;
}

}  // namespace

bool is_keyboard_lead_byte(unsigned char b) { return in(b, 0x81, 0x9F) || in(b, 0xE0, 0xFF); }

EscapeScan scan_escape(std::span<const unsigned char> bytes, bool more_may_come, bool pointer_reports) {
  using Kind = EscapeScan::Kind;
  if (bytes.size() < 2) return {more_may_come ? Kind::kIncomplete : Kind::kLoneEscape, 1};
  const unsigned char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') return {Kind::kLoneEscape, 1};
  // This form must be caught before the general scan, to which "M" is a final byte: the sequence
  // would end after three bytes, and the button, column and row would be read as keys.
  if (pointer_reports && introducer == '[' && bytes.size() > 2 && bytes[2] == 'M') {
    if (bytes.size() >= kOldPointerReportLength) return {Kind::kPointerReport, kOldPointerReportLength};
    return {more_may_come ? Kind::kIncomplete : Kind::kPointerReport, bytes.size()};
  }
  std::size_t i = 2;
  while (i < bytes.size() && in(bytes[i], 0x30, 0x3F)) ++i;
  const std::size_t params_end = i;
  if (introducer == '[') {
    while (i < bytes.size() && in(bytes[i], 0x20, 0x2F)) ++i;
  }
  if (i == bytes.size()) return {more_may_come ? Kind::kIncomplete : Kind::kSequence, i};
  if (!in(bytes[i], 0x40, 0x7E)) return {Kind::kSequence, i};  // cut short by a byte that ends no sequence
  EscapeScan scan{Kind::kSequence, i + 1};
  if (pointer_reports && introducer == '[' && bytes[2] == '<' && params_end == i &&
      (bytes[i] == 'M' || bytes[i] == 'm')) {
    scan.kind = Kind::kPointerReport;
    return scan;
  }
  scan.report_form = introducer == '[' && bytes[i] == 'R' && params_end == i &&
                     is_cursor_report(bytes.subspan(2, params_end - 2), scan.row, scan.col);
  // A row below kWidthProbeRow keeps the kind kSequence, so parse_key makes a key of it, while
  // take_cursor_reports can still go by report_form.
  if (scan.report_form && scan.row >= kWidthProbeRow) scan.kind = Kind::kCursorReport;
  return scan;
}

std::size_t take_cursor_reports(std::span<unsigned char> bytes, std::vector<int>& columns, std::size_t most) {
  // Bytes to keep are moved down over the gaps that taken answers leave; `kept` never passes `i`,
  // so no byte still to be scanned is overwritten.
  std::size_t kept = 0;
  std::size_t taken = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t length = 1;
    if (bytes[i] == 0x1B) {
      // Scanned as if more may come, so that half an answer shows as kIncomplete.
      const EscapeScan scan = scan_escape(bytes.subspan(i), true);
      // Goes by the form and not by the kind, so that an answer from row 1 counts too; once `most`
      // have been taken, a further one stays among the bytes.
      if (scan.report_form && taken < most) {
        columns.push_back(scan.col);
        ++taken;
        i += scan.length;
        continue;
      }
      // An unfinished sequence may be an answer still arriving: kept whole.
      length = scan.kind == EscapeScan::Kind::kIncomplete ? bytes.size() - i : scan.length;
    }
    std::copy_n(
        bytes.begin() + static_cast<std::ptrdiff_t>(i), length, bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += length;
    i += length;
  }
  return kept;
}

ParsedKey parse_key(std::span<const unsigned char> pending, Codeset codeset, bool more_may_come, bool break_checking,
                    bool pointer_reports) {
  using Kind = ParsedKey::Kind;
  std::size_t i = 0;
  while (i < pending.size() && pending[i] == kEscape) {
    const EscapeScan scan = scan_escape(pending.subspan(i), more_may_come, pointer_reports);
    // The reports passed over so far count as consumed even when the key must wait: ESC "[3;1R"
    // ESC "O" yields 6, and only the last two bytes stay pending.
    if (scan.kind == EscapeScan::Kind::kIncomplete) return {Kind::kNeedMore, i};
    if (scan.kind == EscapeScan::Kind::kPointerReport) return {Kind::kKey, i + scan.length, kPointerKey};
    if (scan.kind != EscapeScan::Kind::kCursorReport) return {Kind::kKey, i + scan.length, kEscapeKey};
    i += scan.length;
  }
  if (i == pending.size()) return {Kind::kNone, i};

  const auto rest = pending.subspan(i);
  const unsigned char b = rest[0];
  const std::uint16_t code = mapped(b);
  if (is_break(code, break_checking)) return {Kind::kBreak, i + 1};
  if (b < 0x80) return {Kind::kKey, i + 1, code};

  if (codeset == Codeset::kShiftJis) {
    // more_may_come plays no part in this codeset: a lead byte alone is a key at once, 81h giving
    // 8100h, so a caller that wants the whole key must have read the second byte first.
    if (!is_keyboard_lead_byte(b)) return {Kind::kKey, i + 1, b};
    // The second byte goes through the same mapping and the same Ctrl-C
    // test; one not yet there counts as 0.
    if (rest.size() < 2) return {Kind::kKey, i + 1, static_cast<std::uint16_t>(b << 8)};
    const std::uint16_t second = mapped(rest[1]);
    if (is_break(second, break_checking)) return {Kind::kBreak, i + 2};
    return {Kind::kKey, i + 2, static_cast<std::uint16_t>(b << 8 | second)};
  }
  if (codeset == Codeset::kOther) return {Kind::kKey, i + 1, b};

  const Character c = codeset == Codeset::kEucJp ? euc_jp_character(rest) : utf8_character(rest);
  switch (c.kind) {
    case Character::Kind::kComplete:
      return {Kind::kKey, i + c.length, c.code};
    case Character::Kind::kIncomplete:
      if (more_may_come) return {Kind::kNeedMore, i};
      break;
    case Character::Kind::kInvalid:
      break;
  }
  // Only the first byte goes, so that what follows gets a reading of its own: E2h "q" gives E2h
  // and then "q".
  return {Kind::kKey, i + 1, b};
}

bool holds_break(std::span<const unsigned char> pending, Codeset codeset, bool pointer_reports) {
  while (!pending.empty()) {
    // Told that nothing more will come, parse_key never answers kNeedMore and takes at least one
    // byte, which is what ends this loop. With more_may_come true, an unfinished front could
    // consume nothing and be parsed for ever.
    const ParsedKey key = parse_key(pending, codeset, false, true, pointer_reports);
    if (key.kind == ParsedKey::Kind::kBreak) return true;
    pending = pending.subspan(key.consumed);
  }
  return false;
}

}  // namespace rumo
