/*
 * Reads the width setting and words the refusal of a bad one: parse_ambiguous_width() returns
 * nothing for a value that ambiguous_width_error() can then quote.
 */
#include "platform/startup/ambiguous_width.h"

#include "platform/startup/shown_safely.h"

namespace rumo {

std::optional<int> parse_ambiguous_width(const char* value) {
  if (value == nullptr) return 0;
  // The match is exact, so an empty value or "01" is refused, unlike an unset variable.
  const std::string_view text(value);
  if (text == "1") return 1;
  if (text == "2") return 2;
  return std::nullopt;
}

bool runs_as_screen_blanker(const char* sty, const char* window) {
  // An empty STY counts as unset, but an empty WINDOW counts as set.
  return sty != nullptr && *sty != '\0' && window == nullptr;
}

std::string ambiguous_width_error(std::string_view value) {
  std::string line = "rumo: ";
  line += kAmbiguousWidthVariable;
  line += " must be 1 or 2, the columns the terminal gives an ambiguous-width character, not \"";
  line += shown_safely(value);
  line += "\"\n";
  return line;
}

}  // namespace rumo
