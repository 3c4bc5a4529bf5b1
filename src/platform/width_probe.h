// Asking the terminal how wide it draws each double-byte character: each is
// written at the start of row 2 and followed by a request for the cursor
// position, whose answer tells where the character left the cursor.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

// How long the terminal has to answer every request.
inline constexpr int kWidthProbeDeadlineMs = 200;
// Blanks the cells the probe drew on.
inline constexpr std::string_view kWidthProbeCleanup = "\x1b[2;1H  ";

std::string width_probe_request(std::span<const std::string_view> glyphs);

// Moves the cursor reports out of `bytes`, appending their columns in order,
// and keeps every other byte in place; returns how many bytes are left.
std::size_t take_cursor_reports(std::span<unsigned char> bytes, std::vector<int>& columns);

// The columns a character covers by the column the cursor was reported at;
// 0 when that tells nothing usable.
int columns_from_report(int report_col);

}  // namespace rumo
