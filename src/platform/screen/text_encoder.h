// Shift-JIS texts as the locale's codeset writes them, each character
// converted once by iconv and then looked up. In UTF-8 a double-byte
// character that the terminal draws one column wide is followed by a blank,
// so that every character covers as many columns as it has bytes.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/screen/codeset.h"
#include "platform/screen/output_buffer.h"
#include "platform/screen/shift_jis.h"

namespace rumo {

class TextEncoder {
 public:
  // `codeset_name` as nl_langinfo(CODESET) gives it.
  explicit TextEncoder(std::string_view codeset_name);
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  Codeset codeset() const { return codeset_; }
  // The character `sjis` (one or two bytes) in the target codeset, with no
  // blank after it; "?" for each column when the codeset cannot hold it.
  std::string_view glyph(SjisText sjis);
  // The width the terminal was seen to give a double-byte character; without
  // one, the C library's width in a UTF-8 locale counts.
  void set_measured_width(SjisText sjis, int columns);
  // The width the terminal is told to give a character the C library gives
  // one column, East Asian ambiguous in width: 1 or 2. Before the first text.
  void set_ambiguous_width(int columns) { ambiguous_width_ = columns; }
  void append(SjisText text, OutputBuffer& out);
  // How many bytes append() would add for `text`.
  std::size_t encoded_size(SjisText text);

 private:
  struct Entry {
    bool known = false;
    bool convertible_double_byte = false;  // only these may need a blank
    std::int8_t measured_width = 0;        // 0: not measured
    std::uint8_t glyph_size = 0;           // the character's bytes
    std::uint8_t size = 0;                 // with the blank that pads it, if any
    char bytes[12];
  };
  using Page = std::array<Entry, 256>;

  // The entry of the character at the front of `text`, converted on first use.
  Entry& entry(SjisText text, std::size_t& length);
  Entry& slot(SjisText sjis);
  // False when the target codeset cannot hold the character.
  bool convert(SjisText sjis, Entry& e) const;
  void pad(Entry& e) const;
  int library_width(std::string_view utf8) const;
  // How many bytes from the front of `text` are printable ASCII.
  std::size_t ascii_run(SjisText text) const;

  Codeset codeset_;
  iconv_t converter_;
  // Printable ASCII comes out as it goes in, so runs of it are copied whole.
  bool ascii_unchanged_ = false;
  locale_t utf8_locale_ = nullptr;
  int ambiguous_width_ = 0;  // 0: as the C library says
  std::array<Entry, 256> single_{};
  std::array<std::unique_ptr<Page>, 256> double_{};
};

}  // namespace rumo
