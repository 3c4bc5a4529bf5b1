// The text encoder over arbitrary Shift-JIS bytes: the first byte chooses
// UTF-8 or EUC-JP and the width the terminal was seen to give each
// double-byte character (none, one column or two); the rest is the text.
// What is written is valid in the target codeset and within its bound, and in
// UTF-8 a blank follows each double-byte character measured narrow, and no
// other.

#include "platform/screen/text_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/screen/output_buffer.h"

namespace {

using rumo::fuzz::require;

struct Target {
  const char* codeset;
  // A Shift-JIS byte becomes at most three bytes of UTF-8 (a half-width
  // katakana; a double-byte character's three and the blank after it are
  // four for two), at most two of EUC-JP (a half-width katakana after 0x8E).
  std::size_t most_bytes_per_byte;
  bool (*valid)(std::string_view);
};

bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (b < 0x80) {
      length = 1;
    } else if (in(b, 0xC2, 0xDF)) {
      length = 2;
    } else if (in(b, 0xE0, 0xEF)) {
      length = 3;
      if (b == 0xE0) second_low = 0xA0;
      if (b == 0xED) second_high = 0x9F;
    } else if (in(b, 0xF0, 0xF4)) {
      length = 4;
      if (b == 0xF0) second_low = 0x90;
      if (b == 0xF4) second_high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? !in(t, second_low, second_high) : !in(t, 0x80, 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

// EUC-JP: ASCII, a JIS X 0208 pair, a half-width katakana after 0x8E, a
// JIS X 0212 pair after 0x8F.
bool valid_euc_jp(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    if (b < 0x80) {
      i += 1;
    } else if (in(b, 0xA1, 0xFE) && in(at(1), 0xA1, 0xFE)) {
      i += 2;
    } else if (b == 0x8E && in(at(1), 0xA1, 0xDF)) {
      i += 2;
    } else if (b == 0x8F && in(at(1), 0xA1, 0xFE) && in(at(2), 0xA1, 0xFE)) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

constexpr std::array kTargets = {
    Target{"UTF-8", 3, valid_utf8},
    Target{"EUC-JP", 2, valid_euc_jp},
};
constexpr std::array kMeasuredWidths = {0, 1, 2};  // 0: not measured

// The length of the character at the front of `text`, as the encoder splits it.
std::size_t character_length(std::string_view text) { return rumo::begins_double_byte(text) ? 2 : 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Target& target = kTargets[data[0] & 1];
  const int width = kMeasuredWidths[(data[0] >> 1) % kMeasuredWidths.size()];
  rumo::fuzz::HeapCopy copy(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(copy.bytes().data()), copy.bytes().size());

  rumo::TextEncoder encoder(target.codeset);
  // Blanks the encoder must add: one after each double-byte character
  // measured narrow, in UTF-8.
  std::size_t padding = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view character = rest.substr(0, character_length(rest));
    rest.remove_prefix(character.size());
    if (character.size() != 2 || width == 0) continue;
    encoder.set_measured_width(character, width);
    if (width == 1 && encoder.codeset() == rumo::Codeset::kUtf8 && encoder.glyph(character) != "??") ++padding;
  }
  rumo::OutputBuffer out;
  encoder.append(text, out);
  const std::string_view bytes = out.pending();

  require(bytes.size() <= target.most_bytes_per_byte * text.size(), "never more output than its bound");
  require(target.valid(bytes), "never an invalid sequence written");
  if (width != 0) {
    require(static_cast<std::size_t>(std::ranges::count(bytes, ' ')) == std::ranges::count(text, ' ') + padding,
            "a blank after each double-byte character measured narrow, and no other");
  }
  return 0;
}
