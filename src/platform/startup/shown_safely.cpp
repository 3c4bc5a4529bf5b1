/*
 * Builds a copy of the text byte by byte, without regard to its encoding, so a two-byte UTF-8
 * character becomes two escapes.
 */
#include "platform/startup/shown_safely.h"

namespace rumo {

std::string shown_safely(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : text) {
    // Where char is signed, 0xC3 would be negative and its shifted value would index kHex out of
    // bounds.
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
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

}  // namespace rumo
