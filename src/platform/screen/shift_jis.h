// The bytes of Shift-JIS, the system's own encoding, that make up a
// double-byte character.
#pragma once

namespace rumo {

// The bytes that open a double-byte character, and those that may follow
// such a byte.
constexpr bool is_sjis_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool is_sjis_trail_byte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace rumo
