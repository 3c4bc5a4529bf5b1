/*
 * Turns Shift-JIS text into bytes of the locale's codeset, one character at a time, through a
 * table of entries. entry() takes the character at the front of the text and, on its first use,
 * fills its entry by convert() and then pad(); glyph(), encoded_size() and append() read the
 * result back. A Shift-JIS target bypasses the table in those three. The table and the converter's
 * state belong to the object, so even measuring a text may change it.
 */
#include "platform/screen/text_encoder.h"

#include <cwchar>
#include <string>

namespace rumo {
namespace {

// iconv_open() returns this same value when it fails, so a codeset iconv does not know takes the
// path of no converter: convert() keeps single bytes below 80h and gives "?" for the rest.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr char kFirstPrintable = 0x20;
constexpr char kLastPrintable = 0x7E;

std::string target_of(Codeset codeset, std::string_view name) {
  switch (codeset) {
    case Codeset::kUtf8:
      return "UTF-8";
    case Codeset::kEucJp:
      return "EUC-JP";
    case Codeset::kShiftJis:
    case Codeset::kOther:
      break;
  }
  return std::string(name);
}

}  // namespace

TextEncoder::TextEncoder(std::string_view codeset_name)
    : codeset_(classify_codeset(codeset_name)),
      converter_(codeset_ == Codeset::kShiftJis ? kNoConverter
                                                : iconv_open(target_of(codeset_, codeset_name).c_str(), "CP932")) {
  if (codeset_ == Codeset::kUtf8) utf8_locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  bool unchanged = true;
  // ascii_unchanged_ is still false during this loop, so encoded_size() looks each character up
  // instead of counting it as part of a run. One character that comes out different turns the runs
  // off for all of them.
  for (char c = kFirstPrintable; c <= kLastPrintable; ++c) {
    const SjisText one(&c, 1);
    unchanged = unchanged && glyph(one) == one && encoded_size(one) == 1;
  }
  ascii_unchanged_ = unchanged;
}

// Bytes from 80h up end the run whether char is signed (they are negative) or not (they are above
// 7Eh). `text` must begin at a character's first byte, since a second byte can look like ASCII,
// 41h for one.
std::size_t TextEncoder::ascii_run(SjisText text) const {
  std::size_t run = 0;
  while (run < text.size() && text[run] >= kFirstPrintable && text[run] <= kLastPrintable) ++run;
  return run;
}

TextEncoder::~TextEncoder() {
  if (converter_ != kNoConverter) iconv_close(converter_);
  if (utf8_locale_ != nullptr) freelocale(utf8_locale_);
}

TextEncoder::Entry& TextEncoder::slot(SjisText sjis) {
  const auto first = static_cast<unsigned char>(sjis[0]);
  if (sjis.size() == 1) return single_[first];
  auto& page = double_[first];
  // A page is made when its lead byte first turns up; until then the lead costs one pointer.
  if (!page) page = std::make_unique<Page>();
  return (*page)[static_cast<unsigned char>(sjis[1])];
}

TextEncoder::Entry& TextEncoder::entry(SjisText text, std::size_t& length) {
  length = begins_double_byte(text) ? 2 : 1;
  const SjisText sjis = text.substr(0, length);
  Entry& e = slot(sjis);
  if (!e.known) {
    // convert() stands before the && so that single bytes are converted too. pad() reads this
    // flag, so it has to come after.
    e.convertible_double_byte = convert(sjis, e) && length == 2;
    pad(e);
    e.known = true;
  }
  return e;
}

bool TextEncoder::convert(SjisText sjis, Entry& e) const {
  const auto unknown = [&] {
    // One "?" for each byte keeps the columns right, and overwrites what a failed conversion left.
    for (std::size_t i = 0; i < sjis.size(); ++i) e.bytes[i] = '?';
    e.glyph_size = static_cast<std::uint8_t>(sjis.size());
    return false;
  };
  if (converter_ == kNoConverter) {
    if (sjis.size() != 1 || static_cast<unsigned char>(sjis[0]) >= 0x80) return unknown();
    e.bytes[0] = sjis[0];
    e.glyph_size = 1;
    return true;
  }
  char* in = const_cast<char*>(sjis.data());
  std::size_t in_left = sjis.size();
  char* out = e.bytes;
  // One byte stays free for the padding blank.
  std::size_t out_left = sizeof e.bytes - 1;
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  // The second call returns a stateful codeset to its initial shift state,
  // so that every character stands on its own.
  if (iconv(converter_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0 ||
      iconv(converter_, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
    return unknown();
  }
  e.glyph_size = static_cast<std::uint8_t>(out - e.bytes);
  return true;
}

void TextEncoder::pad(Entry& e) const {
  // Counting again from glyph_size lets an entry be padded twice: three UTF-8 bytes of width 1
  // give size 4, and a measured width of 2 later brings it back to 3.
  e.size = e.glyph_size;
  if (codeset_ != Codeset::kUtf8 || !e.convertible_double_byte) return;
  int width = e.measured_width;
  if (width == 0) {
    width = library_width({e.bytes, e.glyph_size});
    // A library width of 2 stands; any other, -1 for an unprintable character included, gives way
    // to the width the terminal was told.
    if (width != 2 && ambiguous_width_ != 0) width = ambiguous_width_;
  }
  if (width != 2) e.bytes[e.size++] = ' ';
}

int TextEncoder::library_width(std::string_view utf8) const {
  // Without a UTF-8 locale, no blank: one cell too few beats one too many.
  if (utf8_locale_ == nullptr) return 2;
  // This switches the calling thread's locale, so it must be put back before returning.
  const locale_t previous = uselocale(utf8_locale_);
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t used = std::mbrtowc(&wide, utf8.data(), utf8.size(), &state);
  // Bytes that fail to decode, or that make more than one wide character, count as one column.
  const int width = used == utf8.size() ? wcwidth(wide) : 1;
  uselocale(previous);
  return width;
}

std::string_view TextEncoder::glyph(SjisText sjis) {
  if (codeset_ == Codeset::kShiftJis) return sjis;
  std::size_t length = 0;
  const Entry& e = entry(sjis, length);
  return {e.bytes, e.glyph_size};
}

void TextEncoder::set_measured_width(SjisText sjis, int columns) {
  std::size_t length = 0;
  Entry& e = entry(sjis, length);
  if (length != 2) return;
  e.measured_width = static_cast<std::int8_t>(columns);
  pad(e);
}

std::size_t TextEncoder::encoded_size(SjisText text) {
  if (codeset_ == Codeset::kShiftJis) return text.size();
  std::size_t size = 0;
  // Takes the same steps as append(), so that the two agree on the size.
  while (!text.empty()) {
    if (const std::size_t run = ascii_unchanged_ ? ascii_run(text) : 0; run > 0) {
      size += run;
      text.remove_prefix(run);
      continue;
    }
    std::size_t length = 0;
    size += entry(text, length).size;
    text.remove_prefix(length);
  }
  return size;
}

void TextEncoder::append(SjisText text, OutputBuffer& out) {
  if (codeset_ == Codeset::kShiftJis) {
    out.append(text);
    return;
  }
  while (!text.empty()) {
    if (const std::size_t run = ascii_unchanged_ ? ascii_run(text) : 0; run > 0) {
      out.append(text.substr(0, run));
      text.remove_prefix(run);
      continue;
    }
    std::size_t length = 0;
    const Entry& e = entry(text, length);
    out.append({e.bytes, e.size});
    text.remove_prefix(length);
  }
}

}  // namespace rumo
