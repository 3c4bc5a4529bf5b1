// The value of RUMO_TICKS_PER_SECOND, arbitrary bytes up to the first NUL as
// the environment would hold them: a rate exactly when they are a whole
// number from 0 to the largest, and otherwise a refusal of one line that
// shows the value safely and in full.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/time/tick_rate.h"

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

// The value back from the refusal's escapes; nothing where one is malformed.
std::optional<std::string> unescaped(std::string_view shown) {
  std::string text;
  while (!shown.empty()) {
    if (shown.starts_with("\\\\")) {
      text += '\\';
      shown.remove_prefix(2);
    } else if (shown.starts_with("\\x")) {
      const char* end = shown.data() + std::min<std::size_t>(shown.size(), 4);
      unsigned char b = 0;
      if (shown.size() < 4 || std::from_chars(shown.data() + 2, end, b, 16).ptr != end) return std::nullopt;
      text += static_cast<char>(b);
      shown.remove_prefix(4);
    } else if (shown[0] == '\\') {
      return std::nullopt;
    } else {
      text += shown[0];
      shown.remove_prefix(1);
    }
  }
  return text;
}

void check_refusal(std::string_view value) {
  const std::string line = rumo::tick_rate_error(value);
  const std::string opening = std::string("rumo: ") + rumo::kTickRateVariable + " must be";
  require(line.starts_with(opening) && line.ends_with("\"\n"), "the refusal is the one line");
  const std::string_view body = std::string_view(line).substr(0, line.size() - 1);
  require(std::ranges::all_of(body, [](char c) { return c >= 0x20 && c <= 0x7E; }),
          "nothing but printable ASCII reaches the terminal");
  constexpr std::string_view kBeforeValue = ", not \"";
  const std::size_t quote = body.find(kBeforeValue);
  require(quote != std::string_view::npos, "the refusal quotes the value");
  std::string_view shown = body.substr(quote + kBeforeValue.size());
  shown.remove_suffix(1);
  require(unescaped(shown) == std::string(value), "the value is shown in full");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The value and its terminator, as getenv gives it, in a block of their size.
  const auto value = std::make_unique<char[]>(size + 1);
  std::copy_n(data, size, value.get());
  require(rumo::parse_ticks_per_second(value.get()) == expected_rate(value.get()),
          "the rate is the number, or nothing");
  check_refusal({reinterpret_cast<const char*>(data), size});
  return 0;
}
