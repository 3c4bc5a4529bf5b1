// Turns the bytes read from standard input into keys: one pure step over the
// bytes still pending, so that every rule can be shown with a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "platform/screen/codeset.h"

namespace rumo {

// The code of a report of the pointer, where they are read as keys: a key
// of no character, neither escape nor Ctrl-C, so that it does what any
// other key does.
inline constexpr std::uint16_t kPointerKey = 0xFFFF;

// A byte that begins a double-byte key in Shift-JIS: 81h to 9Fh, E0h to FFh.
// Up to FFh, past the screen's FCh (is_screen_lead_byte): a key's code is
// made as the key poll the scene was written for makes it, which takes a
// second byte after any of these.
bool is_keyboard_lead_byte(unsigned char b);

// One escape sequence at the front of some bytes that begin with ESC.
struct EscapeScan {
  enum class Kind {
    kIncomplete,    // more bytes may finish it
    kLoneEscape,    // ESC is a key of its own; `length` is 1
    kSequence,      // ESC "[" ... or ESC "O" ...: one key; an unfinished one ends where the input did
    kCursorReport,  // ESC "[" row ";" col "R" with row >= kWidthProbeRow: the terminal's answer, no key
    // ESC "[<" ... "M" or "m", or ESC "[M" and three bytes, where pointer
    // reports are read: one key; one cut short ends where the input did.
    kPointerReport,
  };
  Kind kind = Kind::kIncomplete;
  std::size_t length = 0;
  // ESC "[" row ";" col "R", whatever the row: with row 1 it may also be a
  // modified F3 key.
  bool report_form = false;
  int row = 0;
  int col = 0;
};

EscapeScan scan_escape(std::span<const unsigned char> bytes, bool more_may_come, bool pointer_reports = false);

// Moves the first `most` cursor reports, whatever their row, out of `bytes`,
// appending their columns in order, and keeps every other byte in place;
// returns how many bytes are left.
std::size_t take_cursor_reports(std::span<unsigned char> bytes, std::vector<int>& columns, std::size_t most);

struct ParsedKey {
  enum class Kind {
    kNone,  // no key in what is pending
    kKey,
    kBreak,     // Ctrl-C while break checking is on
    kNeedMore,  // the front is unfinished and more input may still come
  };
  Kind kind = Kind::kNone;
  std::size_t consumed = 0;  // bytes to drop from the front, whatever the kind
  std::uint16_t code = 0;
};

// The next key of `pending`, read in the input encoding of `codeset`; with
// `pointer_reports`, a report of the pointer is one key, kPointerKey. Here
// alone a byte is told to be Ctrl-C: with break checking on it is kBreak,
// never a key.
ParsedKey parse_key(std::span<const unsigned char> pending, Codeset codeset, bool more_may_come, bool break_checking,
                    bool pointer_reports = false);
// Whether `pending`, read to its end with break checking on, holds a Ctrl-C.
bool holds_break(std::span<const unsigned char> pending, Codeset codeset, bool pointer_reports = false);

}  // namespace rumo
