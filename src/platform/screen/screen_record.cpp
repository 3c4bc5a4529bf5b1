#include "platform/screen/screen_record.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/screen/shift_jis.h"

namespace rumo {
namespace {

// What a text holds: a byte below the blank, which may move the cursor
// instead of filling a cell, or one above ASCII, which may be part of a
// double-byte character.
struct TextBytes {
  bool control = false;
  bool beyond_ascii = false;
};

// The words of eight bytes that cover `size` bytes from `bytes`, which are
// eight at least: the last one overlaps the one before it where the size is
// not a multiple of eight, which reads no byte twice that matters to an OR.
template <typename Each>
void each_word(const void* bytes, std::size_t size, Each each) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const auto* const from = static_cast<const char*>(bytes);
  std::uint64_t word;
  for (std::size_t i = 0; i + kWord <= size; i += kWord) {
    std::memcpy(&word, from + i, kWord);
    each(word);
  }
  if (size % kWord == 0) return;
  std::memcpy(&word, from + size - kWord, kWord);
  each(word);
}

// Eight bytes at a time: the ripple line is 44 bytes, written every ride
// step. A byte below 0x20 borrows into its top bit when 0x20 is taken from
// it, which no byte at or above 0x80 does as well as keeping its own.
TextBytes bytes_of(std::string_view text) {
  if (text.size() < sizeof(std::uint64_t)) {
    TextBytes found;
    for (char c : text) {
      const auto b = static_cast<unsigned char>(c);
      found.control |= b < 0x20;
      found.beyond_ascii |= b >= 0x80;
    }
    return found;
  }
  constexpr std::uint64_t kEachByte = 0x0101010101010101;
  constexpr std::uint64_t kTopBits = 0x80 * kEachByte;
  std::uint64_t below = 0, beyond = 0;
  each_word(text.data(), text.size(), [&](std::uint64_t word) {
    below |= (word - 0x20 * kEachByte) & ~word & kTopBits;
    beyond |= word & kTopBits;
  });
  return {below != 0, beyond != 0};
}

// Whether `byte`, the next of a text, is the second half of a double-byte
// character; `after_lead` says whether the byte before it opened one, and
// is left saying whether this one does.
bool second_half_of(char byte, bool& after_lead) {
  const std::uint8_t kind = kScreenByteKinds[static_cast<unsigned char>(byte)];
  const bool second_half = after_lead & ((kind & kScreenTrail) != 0);
  after_lead = !second_half & ((kind & kScreenLead) != 0);
  return second_half;
}

// Any of `count` flags set, eight at a time.
bool any_set(const bool* flags, std::size_t count) {
  if (count < sizeof(std::uint64_t)) return std::find(flags, flags + count, true) != flags + count;
  std::uint64_t set = 0;
  each_word(flags, count, [&set](std::uint64_t word) { set |= word; });
  return set != 0;
}

}  // namespace

void ScreenRecord::mark_written(int row, int first, int last) {
  Written& written = written_[static_cast<std::size_t>(row - 1)];
  if (written.first == 0) {
    written = {first, last};
  } else {
    written.first = std::min(written.first, first);
    written.last = std::max(written.last, last);
  }
  written_rows_ |= 1u << (row - 1);
}

void ScreenRecord::put(std::size_t row, std::size_t col, char byte, bool second_half) {
  char& cell = cells_[row][col];
  changed_ |= cell != byte || second_halves_[row][col] != second_half;
  cell = byte;
  second_halves_[row][col] = second_half;
}

void ScreenRecord::blank_cut_halves(std::size_t row, std::size_t first, std::size_t last) {
  const auto blank = [&](std::size_t col) {
    put(row, col, ' ', false);
    const int at = static_cast<int>(col) + 1;
    mark_written(static_cast<int>(row) + 1, at, at);
  };
  if (second_halves_[row][first]) blank(first - 1);
  if (last + 1 < kCols && second_halves_[row][last + 1]) blank(last + 1);
}

void ScreenRecord::write_character(std::string_view bytes) {
  const auto row = static_cast<std::size_t>(row_ - 1), col = static_cast<std::size_t>(col_ - 1);
  // Over half of another character: the longer way, which blanks its other half.
  if (second_halves_[row][col] | second_halves_[row][col + 2]) [[unlikely]]
    return write_text(bytes);
  mark_written(static_cast<int>(row_), static_cast<int>(col_), static_cast<int>(col_ + 1));
  put(row, col, bytes[0], false);
  put(row, col + 1, bytes[1], true);
  col_ += 2;
}

void ScreenRecord::write_text(std::string_view bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  // Most writes fall in one row of the grid and hold no control byte.
  const TextBytes text = bytes_of(bytes);
  if (size > 0 && row_ >= 1 && row_ <= kRows && col_ >= 1 && col_ + size - 1 <= kCols && !text.control) {
    cut_around(static_cast<std::size_t>(row_ - 1),
               static_cast<std::size_t>(col_ - 1),
               static_cast<std::size_t>(col_ + size - 2));
    mark_written(static_cast<int>(row_), static_cast<int>(col_), static_cast<int>(col_ + size - 1));
    char* const cells = cells_[static_cast<std::size_t>(row_ - 1)].data() + (col_ - 1);
    bool* const halves = second_halves_[static_cast<std::size_t>(row_ - 1)].data() + (col_ - 1);
    col_ += size;
    if (!text.beyond_ascii) {
      changed_ |= std::memcmp(bytes.data(), cells, bytes.size()) != 0 || any_set(halves, bytes.size());
      std::copy(bytes.begin(), bytes.end(), cells);
      std::fill(halves, halves + size, false);
      return;
    }
    bool after_lead = false;
    bool changed = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool second_half = second_half_of(bytes[i], after_lead);
      changed |= (cells[i] != bytes[i]) | (halves[i] != second_half);
      cells[i] = bytes[i];
      halves[i] = second_half;
    }
    changed_ |= changed;
    return;
  }
  bool after_lead = false;
  for (char byte : bytes) {
    switch (byte) {
      case '\r':
        col_ = 1;
        continue;
      case '\n':
        ++row_;
        continue;
      case '\a':
        continue;
    }
    const bool second_half = second_half_of(byte, after_lead);
    if (row_ >= 1 && row_ <= kRows && col_ >= 1 && col_ <= kCols) {
      const auto row = static_cast<std::size_t>(row_ - 1), col = static_cast<std::size_t>(col_ - 1);
      cut_around(row, col, col);
      put(row, col, byte, second_half);
      mark_written(static_cast<int>(row_), static_cast<int>(col_), static_cast<int>(col_));
    } else {
      // A window larger than the record may show it.
      changed_ = true;
    }
    ++col_;
  }
}

void ScreenRecord::clear() {
  for (auto& row : cells_) row.fill(' ');
  for (auto& row : second_halves_) row.fill(false);
  changed_ = true;
}

void ScreenRecord::show_cursor(bool shown) {
  changed_ |= shown != cursor_shown_;
  cursor_shown_ = shown;
}

bool ScreenRecord::take_changed() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

ScreenRecord::Written ScreenRecord::take_written(int row) {
  written_rows_ &= ~(1u << (row - 1));
  return std::exchange(written_[static_cast<std::size_t>(row - 1)], {});
}

void ScreenRecord::all_written() {
  written_.fill({1, kCols});
  written_rows_ = (1u << kRows) - 1;
}

}  // namespace rumo
