// What rumo's messages show of outside input, read back: only printable
// ASCII reaches the terminal, and the escapes give the bytes back in full.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rumo::fuzz {

inline bool printable_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The text back from its escapes; nothing where one is malformed.
inline std::optional<std::string> unescaped(std::string_view shown) {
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

}  // namespace rumo::fuzz
