// Asking the terminal how wide it draws each double-byte character: each is
// written at the start of the probe's row and followed by a request for the
// cursor position, whose answer tells where the character left the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/window_size.h"
#include "platform/time/clock.h"

namespace rumo {

// How long the terminal has to answer every request.
inline constexpr std::int64_t kWidthProbeDeadlineNs = 200 * kNsPerMs;

// The row the probe draws on in a window of more than one row. A cursor
// report of that row or one below it can only be an answer, never a key: a
// key with the form of a report (a modified F3) reports row 1.
inline constexpr int kWidthProbeRow = 2;

// The row the probe draws on: kWidthProbeRow, or 1 in a window of one row;
// 0 where it has no room: a window that does not say its size, or one too narrow for
// a wide character and the cursor after it. The probe never reaches the
// window's last cell.
int width_probe_row(WindowSize window);

std::string width_probe_request(std::span<const std::string_view> glyphs, int row);
// Blanks the cells the probe drew on.
std::string width_probe_cleanup(int row);

// The columns a character covers by the column the cursor was reported at;
// 0 when that tells nothing usable.
int columns_from_report(int report_col);

}  // namespace rumo
