#include "platform/escape_sequences.h"

namespace rumo {

std::size_t format_decimal(std::int64_t value, char* out) {
  std::size_t size = 0;
  // Digits of the magnitude, worked on as unsigned so the most negative value has one too.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    out[size++] = '-';
    magnitude = ~magnitude + 1;
  }
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) out[size++] = digits[--count];
  return size;
}

CursorPosition::CursorPosition(std::int64_t row, std::int64_t col) {
  text_[size_++] = '\x1b';
  text_[size_++] = '[';
  size_ += format_decimal(row, text_.data() + size_);
  text_[size_++] = ';';
  size_ += format_decimal(col, text_.data() + size_);
  text_[size_++] = 'H';
}

}  // namespace rumo
