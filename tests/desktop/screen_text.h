// A terminal emulator's own text of its screen, set beside the terminal
// model fed with what rumo wrote.
#pragma once

#include <string>
#include <vector>

namespace rumo::testing {

// The rows of a screen `rows` high from the text an emulator gave of it: a
// row a line, the filler some put after a wide character (U+FFFF, NUL) and
// the carriage returns taken out, the trailing blanks of each row removed,
// missing rows empty; nothing when the text has more rows.
std::vector<std::string> screen_rows(const std::string& text, int rows);

// The most writes, counted from the first, after which a terminal model
// `rows` x `cols` shows `screen` (as screen_rows gives it); -1 when no count
// does.
int writes_shown(const std::vector<std::string>& writes, const std::vector<std::string>& screen, int rows, int cols,
                 int ambiguous_width);

}  // namespace rumo::testing
