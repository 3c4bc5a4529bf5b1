/*
 * Checks PicturePlacement with two tables: one of window sizes, for where the picture and the
 * prompt row land, and one of texts, for how much of each is kept at the window's edges. Each
 * table feeds a parameterized test, so every row runs and fails under its own name.
 */
#include "platform/screen/picture_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace rumo {
namespace {

struct WindowCase {
  const char* name;
  WindowSize window;
  int first_row, first_col;  // where the picture's (1, 1) stands
  int prompt_row;
};

class PlacementInWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PlacementInWindows, PutThePictureInTheMiddleOfALargerOne) {
  const PicturePlacement placement(GetParam().window);
  EXPECT_EQ(placement.window_row(1), GetParam().first_row);
  EXPECT_EQ(placement.window_col(1), GetParam().first_col);
  EXPECT_EQ(placement.prompt_row(), GetParam().prompt_row);
}

// In 40 x 120 the spare 15 rows and 40 columns halve to offsets of 7 and 20, which puts (1, 1) at
// (8, 21) and the prompt at 11 + 7 = 18. A single spare row or column halves to 0 and moves
// nothing.
const WindowCase kWindows[] = {
    {"Larger", {40, 120}, 8, 21, 18},
    {"Wider", {30, 100}, 3, 11, 13},
    {"OddlyLarger", {26, 81}, 1, 1, 11},
    {"AsLaidOut", {25, 80}, 1, 1, 11},
    {"Smaller", {24, 79}, 1, 1, 11},
    {"FewerRowsThanTheScene", {8, 80}, 1, 1, 8},
    {"UnknownSize", {0, 0}, 1, 1, 11},
};

// The name becomes part of the test's name, so it has to be unique in its table and free of spaces
// and dashes.
INSTANTIATE_TEST_SUITE_P(Windows, PlacementInWindows, ::testing::ValuesIn(kWindows),
                         [](const auto& p) { return std::string(p.param.name); });

struct FitCase {
  const char* name;
  WindowSize window;
  int row, col;
  std::string text;
  std::size_t fits;
  // Rows that leave this out expect no blanks.
  std::size_t blanks = 0;  // to the edge, after a character it cuts
};

class FittingWrites : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingWrites, KeepOnlyWhatFallsInsideTheWindow) {
  const FitCase& c = GetParam();
  const PicturePlacement::Fit fit = PicturePlacement(c.window).fitting(c.text, c.row, c.col);
  EXPECT_EQ(fit.bytes, c.fits);
  EXPECT_EQ(fit.blanks, c.blanks);
}

// From column 53 of 60 there is room for 8 columns, but for 7 in the last row. From column 56 of
// 58 there is room for 3: "ab" and a blank when a double-byte character follows, "ab" and \xdb
// when that byte is a character by itself. In the 100 columns of the moved picture, column 70
// becomes 80, and all 20 bytes still fit.
const FitCase kFittedWrites[] = {
    {"Inside", {25, 80}, 8, 53, std::string(20, '.'), 20},
    {"BelowTheLastRow", {8, 80}, 9, 1, "abc", 0},
    {"OnTheLastRow", {8, 80}, 8, 1, "abc", 3},
    {"NeverTheLastCellOfTheLastRow", {8, 60}, 8, 53, std::string(20, '.'), 7},
    {"TheLastColumnOfAnotherRow", {8, 60}, 7, 53, std::string(20, '.'), 8},
    {"PastTheRightEdge", {25, 60}, 8, 53, std::string(20, '.'), 8},
    {"ADoubleByteCharacterWholeAtTheEdge", {25, 59}, 2, 56, "ab\x81\xa1", 4},
    {"ADoubleByteCharacterHalfOutLeftOutWhole", {25, 58}, 2, 56, "ab\x81\xa1", 2, 1},
    {"ADoubleByteCharacterAloneInTheLastColumn", {25, 41}, 7, 41, "\x81\xa1", 0, 1},
    {"ADoubleByteCharacterBeforeTheLastCellOfTheLastRow", {8, 41}, 8, 40, "\x81\xa1", 0, 1},
    {"AHalfWidthKatakanaIsOneColumn", {25, 58}, 2, 56, "ab\xdb\xa1", 3},
    {"MovedWithThePicture", {40, 100}, 1, 70, std::string(20, '.'), 20},
    {"UnknownSize", {0, 0}, 30, 100, "abc", 3},
};

INSTANTIATE_TEST_SUITE_P(Writes, FittingWrites, ::testing::ValuesIn(kFittedWrites),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
