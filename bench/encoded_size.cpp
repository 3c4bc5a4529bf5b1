/*
 * Adds the bytes iconv makes of the CP932 text to one blank for each double-byte character. One
 * converter, opened at the first call, serves every later one.
 */
#include "encoded_size.h"

#include <iconv.h>

#include <array>
#include <stdexcept>

namespace rumo_bench {
namespace {

bool is_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

class SjisToUtf8 {
 public:
  SjisToUtf8() : descriptor_(iconv_open("UTF-8", "CP932")) {
    if (descriptor_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 to UTF-8 in iconv");
  }
  ~SjisToUtf8() { iconv_close(descriptor_); }

  std::size_t size(rumo::SjisText text) {
    std::size_t total = 0;
    std::array<char, 512> out;
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    while (in_left > 0) {
      char* out_at = out.data();
      std::size_t out_left = out.size();
      // A full buffer also returns -1, but with bytes written, so the loop goes on. Only a call
      // that fails without output, as on an invalid or cut-off character, ends it, leaving the
      // rest uncounted.
      if (iconv(descriptor_, &in, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) &&
          out_left == out.size()) {
        break;
      }
      total += out.size() - out_left;
    }
    return total;
  }

 private:
  iconv_t descriptor_;
};

}  // namespace

std::size_t utf8_encoded_size(rumo::SjisText text) {
  static SjisToUtf8 converter;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_lead_byte(static_cast<unsigned char>(text[i]))) {
      ++padding;  // the blank after a character drawn one column wide
      // Skips the trail byte, which may itself look like a lead: 0x81 0x9B is one "○", 3 bytes and
      // a blank.
      ++i;
    }
  }
  return converter.size(text) + padding;
}

}  // namespace rumo_bench
