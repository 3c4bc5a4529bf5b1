/*
 * Parses the tick rate strictly from text and builds the error line for a value that was refused.
 * Only a null value means the default; an empty one is refused.
 */
#include "platform/time/tick_rate.h"

namespace rumo {
namespace {

// Outside input as it may safely reach a terminal: bytes other than
// printable ASCII, and the backslash that escapes them, as escapes.
std::string shown_safely(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : text) {
    // Unsigned, so that a byte above 0x7F does not turn negative and index outside kHex.
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      // Doubled, so that a typed \x1b cannot be confused with an escaped 0x1B byte.
      shown += "\\\\";
    } else if (b >= 0x20 && b <= 0x7E) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 0xF];
    }
  }
  return shown;
}

}  // namespace

std::optional<std::uint32_t> parse_ticks_per_second(const char* value) {
  if (value == nullptr) return kDefaultTicksPerSecond;
  const std::string_view text(value);
  if (text.empty()) return std::nullopt;
  std::uint64_t rate = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    rate = rate * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked at each digit, so a long run of digits is refused before the 64-bit value can
    // overflow.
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
