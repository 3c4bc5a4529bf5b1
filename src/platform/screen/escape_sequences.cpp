#include "platform/screen/escape_sequences.h"

#include <charconv>

namespace rumo {
namespace {

// Most values are a picture's rows and columns, of one or two digits.
std::size_t digits(std::int64_t value) {
  std::size_t count = 1;
  for (; value >= 100; value /= 10) ++count;
  return count + (value >= 10 ? 1 : 0);
}

}  // namespace

CursorPosition::CursorPosition(std::int64_t row, std::int64_t col) {
  char* const end = text_.data() + text_.size();
  char* out = text_.data();
  *out++ = '\x1b';
  *out++ = '[';
  out = std::to_chars(out, end, row).ptr;
  *out++ = ';';
  out = std::to_chars(out, end, col).ptr;
  *out++ = 'H';
  size_ = static_cast<std::size_t>(out - text_.data());
}

std::size_t CursorPosition::size_of(std::int64_t row, std::int64_t col) {
  constexpr std::size_t kEscapeBracketSemicolonH = 4;
  return kEscapeBracketSemicolonH + digits(row) + digits(col);
}

}  // namespace rumo
