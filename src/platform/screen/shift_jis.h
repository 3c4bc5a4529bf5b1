// The bytes of Shift-JIS, the system's own encoding, that make up a
// double-byte character on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rumo {

// What each byte may be in a double-byte character, looked up: a bit for a
// lead byte, one for a byte that may follow it. The leads stop at FCh, short
// of the keyboard's FFh (is_keyboard_lead_byte): the screen's texts are of
// code page 932, and are converted from it, which has no character that
// begins with FDh to FFh.
inline constexpr std::uint8_t kScreenLead = 1;
inline constexpr std::uint8_t kScreenTrail = 2;
inline constexpr std::array<std::uint8_t, 256> kScreenByteKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    const bool trail = b >= 0x40 && b <= 0xFC && b != 0x7F;
    kinds[static_cast<std::size_t>(b)] =
        static_cast<std::uint8_t>((lead ? kScreenLead : 0) | (trail ? kScreenTrail : 0));
  }
  return kinds;
}();

constexpr bool is_screen_lead_byte(unsigned char b) { return (kScreenByteKinds[b] & kScreenLead) != 0; }

// `text` begins with a double-byte character: a lead byte and a byte that
// may follow it.
constexpr bool begins_double_byte(std::string_view text) {
  return text.size() >= 2 && is_screen_lead_byte(static_cast<unsigned char>(text[0])) &&
         (kScreenByteKinds[static_cast<unsigned char>(text[1])] & kScreenTrail) != 0;
}

}  // namespace rumo
