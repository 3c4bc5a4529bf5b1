/*
 * Parses the tick rate strictly, digits only and no sign or blanks, and words the refusal, quoting
 * the value with its control bytes escaped.
 */
#include "platform/startup/tick_rate.h"

#include "platform/startup/shown_safely.h"

namespace rumo {

std::optional<std::uint32_t> parse_ticks_per_second(const char* value) {
  if (value == nullptr) return kDefaultTicksPerSecond;
  const std::string_view text(value);
  // Without this an empty value would skip the loop and pass as 0.
  if (text.empty()) return std::nullopt;
  std::uint64_t rate = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    rate = rate * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so `rate` never exceeds 100000 * 10 + 9 and cannot overflow,
    // however many digits follow.
    if (rate > kMaxTicksPerSecond) return std::nullopt;
  }
  return static_cast<std::uint32_t>(rate);
}

std::string tick_rate_error(std::string_view value) {
  std::string line = "rumo: ";
  line += kTickRateVariable;
  line += " must be a whole number from 0 to " + std::to_string(kMaxTicksPerSecond) + ", not \"";
  line += shown_safely(value);
  line += "\"\n";
  return line;
}

}  // namespace rumo
