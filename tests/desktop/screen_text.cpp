/*
 * Brings an emulator's text into the form of the model's rows, then replays the recorded writes
 * one at a time to find how many of them lead to that screen.
 */
#include "screen_text.h"

#include "platform/fakes/terminal_model.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// The NUL is made by count, since a plain "\0" literal would give an empty string, on which
// erase_all would loop for ever.
const std::string kFillers[] = {"\xEF\xBF\xBF", std::string(1, '\0'), "\r"};

void erase_all(std::string& text, const std::string& part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

std::vector<std::string> screen_rows(const std::string& text, int rows) {
  std::vector<std::string> lines = lines_of(text);
  for (std::string& line : lines) {
    for (const std::string& filler : kFillers) erase_all(line, filler);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row goes.
    line.erase(line.find_last_not_of(' ') + 1);
  }
  while (!lines.empty() && lines.back().empty() && static_cast<int>(lines.size()) > rows) lines.pop_back();
  if (static_cast<int>(lines.size()) > rows) return {};
  lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

int writes_shown(const std::vector<std::string>& writes, const std::vector<std::string>& screen, int rows, int cols,
                 int ambiguous_width) {
  TerminalModel model(rows, cols, ambiguous_width);
  int shown = model.rows() == screen ? 0 : -1;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    model.write(writes[i]);
    // A later match replaces an earlier one: a screen shown after writes 2 and 5 gives 5.
    if (model.rows() == screen) shown = static_cast<int>(i + 1);
  }
  return shown;
}

}  // namespace rumo::testing
