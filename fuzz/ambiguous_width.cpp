// The value of RUMO_AMBIGUOUS_WIDTH, arbitrary bytes up to the first NUL as
// the environment would hold them: a width exactly for "1" and "2", and
// otherwise a refusal of one line that names the variable and shows the
// value safely and in full.
#include "platform/startup/ambiguous_width.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "fuzz_input.h"
#include "variable_refusal.h"

namespace {

std::optional<int> expected_width(std::string_view text) {
  if (text == "1") return 1;
  if (text == "2") return 2;
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The value and its terminator, as getenv gives it, in a block of their size.
  const auto value = std::make_unique<char[]>(size + 1);
  std::copy_n(data, size, value.get());
  rumo::fuzz::require(rumo::parse_ambiguous_width(value.get()) == expected_width(value.get()),
                      "a width exactly for 1 and 2, and nothing for any other value");
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  rumo::fuzz::check_variable_refusal(rumo::ambiguous_width_error(whole), rumo::kAmbiguousWidthVariable, whole);
  return 0;
}
