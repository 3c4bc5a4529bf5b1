// The floor that rumo's output to a narrow UTF-8 terminal is held to: the
// bytes that turn the screen one tick left into the screen the next one
// leaves. For each run of changed cells in a row, one cursor move
// (ESC [ row ; col H) and the run's text; runs fewer than kJoinedGap cells
// apart are one run, the unchanged cells between them sent as text. A run
// never splits a character: neither a wide one nor one of ambiguous width
// with the blank after it, which covers the second column it has in
// Shift-JIS.
#pragma once

#include <cstddef>

#include "platform/fakes/terminal_model.h"

namespace rumo_bench {

// A cursor move takes at least six bytes; fewer unchanged cells than this are
// cheaper sent again.
inline constexpr int kJoinedGap = 5;

// before and after are of the same size.
std::size_t update_floor(const rumo::TerminalModel& before, const rumo::TerminalModel& after);

}  // namespace rumo_bench
