// The terminal control sequences the platform writes, formatted without
// allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rumo {

inline constexpr std::string_view kClearScreen = "\x1b[2J";
inline constexpr std::string_view kCursorHome = "\x1b[H";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kCursorReportRequest = "\x1b[6n";
// Blank from the cursor to the end of its line, and from the start of the
// line to the cursor, both included; and the same to the end of the screen
// and from its start.
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";
inline constexpr std::string_view kEraseFromLineStart = "\x1b[1K";
inline constexpr std::string_view kEraseToScreenEnd = "\x1b[J";
inline constexpr std::string_view kEraseFromScreenStart = "\x1b[1J";
// What the picture is drawn with, whatever another program left set: no
// character attributes, ASCII in G0 and G0 in use, no scroll region, origin
// mode off, insert mode off. Autowrap is left as it was found.
inline constexpr std::string_view kDrawingModes = "\x1b[m\x1b(B\x0f\x1b[r\x1b[?6l\x1b[4l";
// The terminal's alternate screen, which keeps the user's own for later:
// switched to, and back to the user's, with the cursor where it stood.
inline constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";
inline constexpr std::string_view kAlternateScreenOff = "\x1b[?1049l";
// Reports of the pointer, which the keys read: of every move and click, in
// the SGR form, and of clicks alone where a terminal knows no more. Set in
// this order, since a later kind of tracking replaces an earlier one; all
// undone.
inline constexpr std::string_view kPointerReportsOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
inline constexpr std::string_view kPointerReportsOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
// What leaves the terminal as it was found, with the saved settings and the
// user's screen. Line wrapping is never changed: every text is placed and
// clipped, and the window's last cell is never written, so nothing scrolls.
inline constexpr std::string_view kGiveBack = kShowCursor;

// ESC "[" row ";" col "H", both values whole in decimal: most significant
// digit first, "-" in front of a negative value.
class CursorPosition {
 public:
  CursorPosition(std::int64_t row, std::int64_t col);
  std::string_view bytes() const { return {text_.data(), size_}; }
  // How many bytes it takes, for values from 0 on.
  static std::size_t size_of(std::int64_t row, std::int64_t col);

 private:
  std::array<char, 2 + 20 + 1 + 20 + 1> text_;
  std::size_t size_ = 0;
};

}  // namespace rumo
