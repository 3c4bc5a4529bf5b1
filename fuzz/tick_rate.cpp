// The value of RUMO_TICKS_PER_SECOND, arbitrary bytes up to the first NUL as
// the environment would hold them: a rate exactly when they are a whole
// number from 0 to the largest, and otherwise a refusal of one line that
// shows the value safely and in full.
#include "platform/startup/tick_rate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "variable_refusal.h"

namespace {

using rumo::fuzz::require;

// The rate `text` names, worked out another way: digits only, leading zeros
// dropped, compared as a number of at most six digits.
std::optional<std::uint32_t> expected_rate(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::size_t first = text.find_first_not_of('0');
  const std::string_view digits = first == std::string_view::npos ? "0" : text.substr(first);
  if (digits.size() > 6) return std::nullopt;
  const auto rate = static_cast<std::uint32_t>(std::stoul(std::string(digits)));
  if (rate > rumo::kMaxTicksPerSecond) return std::nullopt;
  return rate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The value and its terminator, as getenv gives it, in a block of their size.
  const auto value = std::make_unique<char[]>(size + 1);
  std::copy_n(data, size, value.get());
  require(rumo::parse_ticks_per_second(value.get()) == expected_rate(value.get()),
          "the rate is the number, or nothing");
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  rumo::fuzz::check_variable_refusal(rumo::tick_rate_error(whole), rumo::kTickRateVariable, whole);
  return 0;
}
