/*
 * Checks that a FixedText of four bytes takes a text whole or keeps what it had, for assign,
 * append and copies between capacities.
 */
#include "scene/fixed_text.h"

#include <gtest/gtest.h>

namespace rumo {
namespace {

TEST(FixedText, AssignmentThatDoesNotFitLeavesTheTextUnchanged) {
  FixedText<4> text;
  EXPECT_TRUE(text.empty());
  text.assign("abcd");
  EXPECT_EQ(text.view(), "abcd");
  text.assign("abcde");
  EXPECT_EQ(text.view(), "abcd");
  text.assign("");
  EXPECT_TRUE(text.empty());
}

TEST(FixedText, AppendThatDoesNotFitWholeLeavesTheTextUnchanged) {
  FixedText<4> text;
  text.append("ab");
  // Two of four bytes are in use, so three more are refused whole; not even the "cd" that would
  // fit is copied.
  text.append("cde");
  EXPECT_EQ(text.view(), "ab");
  text.append("cd");
  EXPECT_EQ(text.view(), "abcd");
  text.append("e");
  EXPECT_EQ(text.view(), "abcd");
  text.clear();
  EXPECT_EQ(text.size(), 0u);
}

TEST(FixedText, AssignsFromATextOfAnotherCapacityOnlyWhenItFits) {
  FixedText<8> longer;
  longer.assign("12345678");
  FixedText<4> shorter;
  shorter.assign("ab");
  shorter.assign(longer);
  EXPECT_EQ(shorter.view(), "ab");
  longer.assign(shorter);
  EXPECT_EQ(longer.view(), "ab");
}

}  // namespace
}  // namespace rumo
