// The lines the rider figure is drawn of, as exact Shift-JIS bytes. Each is
// written whole at the rider's column; its blanks clear what an older line
// left in the columns it covers.
#pragma once

#include "platform/platform.h"

namespace rumo {

// The lines the poses and several moves share.
inline constexpr SjisText kHeadLine = "    \x81\x9B     ";                 // "    ○     "
// Every byte fills one column and a double-byte character fills two, so size() is the width drawn.
// This line is one blank wider than kStraightArmsLine and so clears one more column on the right.
inline constexpr SjisText kArmsLine = "   <\x84\xB2>    ";                 // "   <┫>    "
inline constexpr SjisText kStandLegsLine = "   /\x81\xA1\x81\x84  ";       // "   /■＞  "
inline constexpr SjisText kStandWheelLine = " _/ \x81\xA1\xDF   ";         // " _/ ■ﾟ   "
inline constexpr SjisText kBracketedHeadLine = "   <\x81\x9B>   ";         // "   <○>   "
// Drawn with the ideographic zero, a different character from the circle of kHeadLine, in the same
// two columns and at the same width.
inline constexpr SjisText kRestHeadLine = "    \x81\x5A     ";             // "    〇     "
inline constexpr SjisText kRaisedArmLine = "   <\x84\xB2/   ";             // "   <┫/   "
inline constexpr SjisText kRestLegsLine = "  (/\x81\xA1\x81\x84  ";        // "  (/■＞  "
// Counting from 0, the square takes columns 4 and 5 of the line, as do the head and the wheel.
// With the rider at column 36 they all stand over columns 40 and 41.
inline constexpr SjisText kRideLegsLine = "  \x81\x83\x81\xA1\x81\x84  ";  // "  ＜■＞  "
inline constexpr SjisText kRideWheelLine = "    \x81\xA1\xDF   ";          // "    ■ﾟ   "
inline constexpr SjisText kCentreHeadLine = "    \x81\x9B    ";            // "    ○    "
// As wide as the lines of the riding pose, so one write blanks a row that the pose has left.
inline constexpr SjisText kTenBlanks = "          ";                       // ten blanks
// A blank lost in an edit would leave a column of an older line on the screen, and the checks on
// the sizes turn that into a build error.
static_assert(kHeadLine.size() == 11 && kArmsLine.size() == 11 && kStandLegsLine.size() == 10);
static_assert(kStandWheelLine.size() == 10 && kBracketedHeadLine.size() == 10 && kRestHeadLine.size() == 11);
static_assert(kRaisedArmLine.size() == 10 && kRestLegsLine.size() == 10 && kRideLegsLine.size() == 10);
static_assert(kRideWheelLine.size() == 10 && kCentreHeadLine.size() == 10 && kTenBlanks.size() == 10);

// The cycle standing alone, the rider beside it, climbing on.
inline constexpr SjisText kSaddleLine = "   _\xA1\xA1_  ";             // "   _｡｡_  "
inline constexpr SjisText kFrameLine = "   .\x84\xA8.  ";              // "   .┴.  "
inline constexpr SjisText kLoneWheelLine = "    \x81\xA1    ";         // "    ■    "
inline constexpr SjisText kLoneWheelFootLine = "   /\x81\xA1\xDF   ";  // "   /■ﾟ   "
// From column 3 on, this line and the next three repeat the lone cycle's lines, so the cycle stays
// in place when the rider appears in columns 0 and 1.
inline constexpr SjisText kBesideHeadLine = "\x81\x9B _\xA1\xA1_  ";   // "○ _｡｡_  "
inline constexpr SjisText kBesideArmsLine = "\x84\xB2 .\x84\xA8.   ";  // "┫ .┴.   "
inline constexpr SjisText kBesideLegsLine = "\x81\xBF  \x81\xA1    ";  // "∩  ■    "
inline constexpr SjisText kBesideFootLine = "/| /\x81\xA1\xDF   ";     // "/| /■ﾟ   "
inline constexpr SjisText kClimbHeadLine = "   \x81\x9B\xA1_  ";       // "   ○｡_  "
// Has no blank at its end: the full stop is in the tenth column, so the next line on this row must
// be at least ten columns wide to clear it.
inline constexpr SjisText kClimbArmsLine = "  <\x84\xB2~___.";         // "  <┫~___."
inline constexpr SjisText kClimbLegsLine = "   /\x81\xA1    ";         // "   /■    "
// The lines of nine bytes leave the tenth column as it was, so it must already be blank when they
// are written.
static_assert(kSaddleLine.size() == 9 && kFrameLine.size() == 9 && kLoneWheelLine.size() == 10);
static_assert(kLoneWheelFootLine.size() == 10 && kBesideHeadLine.size() == 9 && kBesideArmsLine.size() == 10);
static_assert(kBesideLegsLine.size() == 10 && kBesideFootLine.size() == 10 && kClimbHeadLine.size() == 9);
static_assert(kClimbArmsLine.size() == 10 && kClimbLegsLine.size() == 10);

// Setting off and stopping in a cloud of dust.
inline constexpr SjisText kSetOffArmsLine = "   <\x84\xB2>\xDE  ";           // "   <┫>ﾞ  "
// The dust takes the columns of the two brackets in kRideLegsLine, and the wheel between them does
// not move.
inline constexpr SjisText kSetOffDustLine = "  \x81\x88\x81\xA1\x81\x88  ";  // "  ∴■∴  "
// The dust replaces the first two columns of kStandWheelLine; the rest of the line is the same.
inline constexpr SjisText kStopDustLine = "\x81\x88/ \x81\xA1\xDF   ";       // "∴/ ■ﾟ   "
static_assert(kSetOffArmsLine.size() == 10 && kSetOffDustLine.size() == 10 && kStopDustLine.size() == 10);

// Resting.
inline constexpr SjisText kRestBodyLine = "    \x84\xB2    ";            // "    ┫    "
inline constexpr SjisText kRestSmallHeadLine = "    \x81\x5A    ";       // "    〇    "
inline constexpr SjisText kRestLeanLine = "   /\x84\xB2    ";            // "   /┫    "
inline constexpr SjisText kRestPipeLine = "    \x81\x5A-o  ";            // "    〇-o  "
// The three smoke lines grow to the right by one character each and keep the head in place, so
// each covers the one before it.
inline constexpr SjisText kRestSmokeOneLine = "    \x81\x5A _. ";        // "    〇 _. "
inline constexpr SjisText kRestSmokeTwoLine = "    \x81\x5A _.\xA1";     // "    〇 _.｡"
// The last character is in the eleventh column. A ten-byte line written over it would leave that
// character standing, so the row next needs a line of eleven, such as kHeadLine or kRestHeadLine.
inline constexpr SjisText kRestSmokeThreeLine = "    \x81\x5A _.\xA1o";  // "    〇 _.｡o"
static_assert(kRestBodyLine.size() == 10 && kRestSmallHeadLine.size() == 10 && kRestLeanLine.size() == 10);
static_assert(kRestPipeLine.size() == 10 && kRestSmokeOneLine.size() == 10 && kRestSmokeTwoLine.size() == 10);
static_assert(kRestSmokeThreeLine.size() == 11);

// The five-row pose; its last line is kLoneWheelLine.
inline constexpr SjisText kTallTopLine = "    \x81\xA1 \xDE  ";                  // "    ■ ﾞ  "
inline constexpr SjisText kTallArmsLine = "  \x81\x83\x84\xB2\x81\x84\x81\x40";  // "  ＜┫＞　"
// Ends in an ideographic space instead of two blanks. It clears the same two columns but is
// written as a double-byte character.
inline constexpr SjisText kTallLegsLine = "    \x81\xA1|   ";                    // "    ■|   "
static_assert(kTallTopLine.size() == 10 && kTallArmsLine.size() == 10 && kTallLegsLine.size() == 10);

// Drifting right.
inline constexpr SjisText kLeanRightHeadLine = "     \x81\x9B   ";  // "     ○   "
// The head moves right through columns 4, 5 and 6 of the line as the lean grows. The blanks before
// it clear the head of the previous frame.
inline constexpr SjisText kRightHeadLine = "      \x81\x9B  ";      // "      ○  "
inline constexpr SjisText kRightArmsLine = "    <\x84\xB2>  ";      // "    <┫>  "
inline constexpr SjisText kStraightArmsLine = "   <\x84\xB2>   ";   // "   <┫>   "
static_assert(kLeanRightHeadLine.size() == 10 && kRightHeadLine.size() == 10);
static_assert(kRightArmsLine.size() == 10 && kStraightArmsLine.size() == 10);

// Drifting left.
inline constexpr SjisText kLeanLeftHeadLine = "   \x81\x9B   ";             // "   ○   "
inline constexpr SjisText kLeftHeadLine = "  \x81\x9B  ";                   // "  ○  "
inline constexpr SjisText kLeftArmsLine = "  <\x84\xB2>  ";                 // "  <┫>  "
// Six bytes are just enough for a step to the left. At rider column 35 the small mark is in column
// 39; the next line starts at 34 and its last blank falls on 39.
inline constexpr SjisText kLeftStepHeadLine = "  \x81\x9B\xDE ";            // "  ○ﾞ "
// Wider than the step lines, so that it clears up to the tenth column as the rider straightens.
inline constexpr SjisText kStraighteningLeftHeadLine = "   \x81\x9B     ";  // "   ○     "
static_assert(kLeanLeftHeadLine.size() == 8 && kLeftHeadLine.size() == 6 && kLeftArmsLine.size() == 8);
static_assert(kLeftStepHeadLine.size() == 6 && kStraighteningLeftHeadLine.size() == 10);

}  // namespace rumo
