/*
 * Follows an OutputBuffer through appends, partial writes and clears, checking after each step
 * what is still pending and whether the mark counts as out.
 */
#include "platform/screen/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace rumo {
namespace {

TEST(OutputBuffer, HoldsBytesInOrderPastWhatItReservedUntilTheyHaveGone) {
  OutputBuffer out;
  EXPECT_TRUE(out.empty());
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    // Each piece is 998 or 999 bytes, so the forty make 39,950, well past the 16,384 reserved, and
    // the string has to grow.
    const std::string piece = std::to_string(i) + std::string(997, 'c');
    out.append(piece);
    expected += piece;
  }
  ASSERT_GT(expected.size(), OutputBuffer::kReserved);
  EXPECT_EQ(out.pending(), expected);
  out.consume(5);
  EXPECT_EQ(out.pending(), expected.substr(5));
  out.append("end");
  out.consume(expected.size() - 5);
  EXPECT_EQ(out.pending(), "end");
  out.consume(3);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(out.pending(), "");
}

TEST(OutputBuffer, TellsWhetherEverythingUpToItsMarkHasGoneOut) {
  OutputBuffer out;
  EXPECT_FALSE(out.marked_out());
  out.append("before");
  out.mark();
  out.append("after");
  // Five of the six bytes of "before" leave the mark one byte short.
  out.consume(5);
  EXPECT_FALSE(out.marked_out());
  out.consume(1);
  EXPECT_TRUE(out.marked_out());
  out.clear();
  // A mark that has gone out outlives clear(); only one still on its way is dropped.
  EXPECT_TRUE(out.marked_out());

  out.append("dropped");
  out.mark();
  out.consume(3);
  out.clear();
  EXPECT_FALSE(out.marked_out());
  out.append("later");
  // Sending later bytes does not bring a dropped mark back.
  out.consume(5);
  EXPECT_FALSE(out.marked_out());
}

// A signal may come while a write is under way: once bytes are handed to it,
// they may have gone.
TEST(OutputBuffer, CountsTheMarkOutOnceTheBytesUpToItAreHandedToAWrite) {
  OutputBuffer out;
  out.append("switch");
  out.mark();
  out.append("picture");
  // One byte short of the mark, which stands after the six of "switch".
  out.hand_over(5);
  EXPECT_FALSE(out.marked_out());
  out.hand_over(13);
  EXPECT_TRUE(out.marked_out());
  // The write returned: what it took is known.
  out.consume(0);
  EXPECT_FALSE(out.marked_out());
  out.hand_over(13);
  out.consume(6);
  EXPECT_TRUE(out.marked_out());
}

}  // namespace
}  // namespace rumo
