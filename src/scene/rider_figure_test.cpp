/*
 * Checks the line-placing methods and the two shared poses by the cells they leave, the cursor,
 * rider_row and the ticks spent. The fixture derives from SceneAtHome, so each test has its own
 * platform and scene with the rider at row 7, column 36.
 */
#include <gtest/gtest.h>

#include "scene/figure_lines.h"
#include "scene/testing/scene_test_support.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

class RiderFigure : public ::testing::Test, public SceneAtHome {};

TEST_F(RiderFigure, PutLineDownMovesRowAndCursorDownWithoutTick) {
  scene.rider_row = 9;
  // put_line_down writes at the cursor and uses rider_row only for the next position, so the test
  // sets both.
  platform.bios_locate(9, 36);
  scene.put_line_down(kArmsLine);
  EXPECT_EQ(scene.rider_row, 10);
  EXPECT_EQ(platform.cursor_row(), 10);
  EXPECT_EQ(platform.cursor_col(), 36);
  EXPECT_EQ(platform.ticks(), 0u);
}

TEST_F(RiderFigure, PutLastLineWritesTheFourthRowAndReturnsToTheTopWithoutPositioning) {
  platform.bios_locate(7, 36);
  scene.put_line_down(kHeadLine);
  scene.put_line_down(kArmsLine);
  scene.put_line_down(kRideLegsLine);
  // With the first three lines dropped from the log, its one entry shows that the last line writes
  // without positioning.
  platform.clear_log();
  scene.put_last_line(kRideWheelLine);
  EXPECT_EQ(scene.rider_row, 7);
  ASSERT_EQ(platform.log().size(), 1u);
  EXPECT_EQ(platform.log()[0].op, Op::kBiosWrite);
  EXPECT_EQ(platform.text_at(10, 36, 10), "    ■ﾟ   ");
}

TEST_F(RiderFigure, StandingPoseAtHome) {
  scene.standing_pose();
  EXPECT_EQ(figure_rows(platform, 7, 10),
            "       ○|\n"
            "      <┫>|\n"
            "      /■＞|\n"
            "    _/ ■ﾟ|\n");
  EXPECT_EQ(platform.ticks(), 1u);
  EXPECT_EQ(scene.rider_row, 7);
  EXPECT_EQ(scene.rider_col, 36);
}

TEST_F(RiderFigure, RidePoseDrawsThenRidesItsCount) {
  scene.ride_pose(0);
  EXPECT_EQ(figure_rows(platform, 7, 10),
            "       ○|\n"
            "      <┫>|\n"
            "     ＜■＞|\n"
            "       ■ﾟ|\n");
  EXPECT_EQ(platform.ticks(), 1u);
  scene.ride_pose(30);
  // One tick for each of the two drawings and 30 for the ride steps.
  EXPECT_EQ(platform.ticks(), 32u);
  EXPECT_EQ(scene.rider_row, 7);
}

TEST_F(RiderFigure, ShorterLineLeavesTheEleventhColumnOfTheOlderOne) {
  platform.bios_locate(7, 36);
  platform.bios_write("AAAAAAAAAAA");
  platform.bios_locate(7, 36);
  scene.put_line_down(kBracketedHeadLine);
  // The line is ten bytes wide and covers columns 36 to 45, so column 46 keeps its "A".
  EXPECT_EQ(platform.text_at(7, 36, 11), "   <○>   A");
}

TEST_F(RiderFigure, EraseTenColumnsBlanksTenCellsAtTheCursor) {
  platform.bios_locate(10, 35);
  platform.bios_write("XXXXXXXXXXXXX");
  platform.bios_locate(10, 36);
  scene.erase_ten_columns();
  EXPECT_EQ(platform.text_at(10, 35, 13), "X          XX");
}

TEST_F(RiderFigure, CentreHeadAndRideWritesAtTheCursorAndRidesSix) {
  platform.bios_locate(3, 10);
  scene.put_centre_head_and_ride();
  // The head goes to row 3, where the cursor stands, while the ride still pedals below row 7.
  EXPECT_EQ(platform.text_at(3, 10, 10), "    ○    ");
  EXPECT_EQ(scene.rider_row, 7);
  EXPECT_EQ(platform.ticks(), 6u);
}

}  // namespace
}  // namespace rumo
