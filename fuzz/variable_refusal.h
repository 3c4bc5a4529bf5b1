// The refusal of an environment variable's value: one line, ending in a line
// feed, "rumo: NAME must be ..., not \"VALUE\"", in printable ASCII, that
// shows the value in full.
#pragma once

#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "shown_safely.h"

namespace rumo::fuzz {

inline void check_variable_refusal(std::string_view line, std::string_view variable, std::string_view value) {
  const std::string opening = "rumo: " + std::string(variable) + " must be";
  require(line.starts_with(opening) && line.ends_with("\"\n"), "the refusal is the one line and names the variable");
  const std::string_view body = line.substr(0, line.size() - 1);
  require(printable_ascii(body), "nothing but printable ASCII reaches the terminal");
  constexpr std::string_view kBeforeValue = ", not \"";
  const std::size_t quote = body.find(kBeforeValue);
  require(quote != std::string_view::npos, "the refusal quotes the value");
  std::string_view shown = body.substr(quote + kBeforeValue.size());
  shown.remove_suffix(1);
  require(unescaped(shown) == std::string(value), "the value is shown in full");
}

}  // namespace rumo::fuzz
