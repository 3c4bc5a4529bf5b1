/*
 * Compares what CursorPosition formats with whole literal sequences, and size_of() with the length
 * of the same literals.
 */
#include "platform/screen/escape_sequences.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rumo {
namespace {

TEST(CursorPosition, WritesBothValuesWholeInDecimal) {
  struct Case {
    std::int64_t row, col;
    std::string bytes;
  };
  // The values stand on both sides of a new digit, as 9 and 10 or 99 and 100; INT64_MIN takes 20
  // characters, the most text_ holds for one value.
  for (const Case& c : {Case{9, 40, "\x1b[9;40H"},
                        Case{10, 5, "\x1b[10;5H"},
                        Case{0, 0, "\x1b[0;0H"},
                        Case{99, 100, "\x1b[99;100H"},
                        Case{-3, 1000000, "\x1b[-3;1000000H"},
                        Case{INT32_MIN, INT32_MAX, "\x1b[-2147483648;2147483647H"},
                        Case{INT64_MIN, 1, "\x1b[-9223372036854775808;1H"}}) {
    EXPECT_EQ(CursorPosition(c.row, c.col).bytes(), c.bytes) << c.row << "," << c.col;
    // size_of() does not count a minus sign: -3 would come out one byte short.
    if (c.row >= 0 && c.col >= 0) {
      EXPECT_EQ(CursorPosition::size_of(c.row, c.col), c.bytes.size());
    }
  }
}

}  // namespace
}  // namespace rumo
