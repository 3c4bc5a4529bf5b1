// Asking the terminal how wide it draws each double-byte character: each is
// written at the start of row 2 and followed by a request for the cursor
// position, whose answer tells where the character left the cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/clock.h"

namespace rumo {

// How long the terminal has to answer every request.
inline constexpr std::int64_t kWidthProbeDeadlineNs = 200 * kNsPerMs;
// The row the probe draws on; a window with fewer rows is not probed, as
// it would answer with a row a key may have too.
inline constexpr int kWidthProbeRow = 2;
// Blanks the cells the probe drew on.
inline constexpr std::string_view kWidthProbeCleanup = "\x1b[2;1H  ";

std::string width_probe_request(std::span<const std::string_view> glyphs);

// The columns a character covers by the column the cursor was reported at;
// 0 when that tells nothing usable.
int columns_from_report(int report_col);

}  // namespace rumo
