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
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kCursorReportRequest = "\x1b[6n";
// What leaves the terminal as it was found, after the saved settings.
inline constexpr std::string_view kGiveBack = "\x1b[?25h\x1b[?7h";
// Column 1 of the row below the scene, whatever the window's size: row 11 is
// the scene's last, and a window no taller scrolls by one line.
inline constexpr std::string_view kPromptBelowScene = "\x1b[11;1H\r\n";

// ESC "[" row ";" col "H", both values whole in decimal: most significant
// digit first, "-" in front of a negative value.
class CursorPosition {
 public:
  CursorPosition(std::int64_t row, std::int64_t col);
  std::string_view bytes() const { return {text_.data(), size_}; }

 private:
  std::array<char, 2 + 20 + 1 + 20 + 1> text_;
  std::size_t size_ = 0;
};

}  // namespace rumo
