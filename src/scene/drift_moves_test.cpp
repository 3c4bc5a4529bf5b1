/*
 * Draws the riding pose at home, runs drift moves or single steps on it, and compares the figure's
 * rows on the screen. An exact match also shows that no column of an earlier frame is left behind.
 */
#include <gtest/gtest.h>

#include "scene/testing/scene_test_support.h"

namespace rumo {
namespace {

class Drift : public ::testing::Test, public SceneAtHome {
 protected:
  // drift_move redraws only the upper rows in its first and last frames, so the riding pose must
  // already be on the screen.
  Drift() { scene.ride_pose(0); }
  std::string figure() const { return figure_rows(platform, 5, 10); }
};

TEST_F(Drift, LeftMoveLeavesOnlyTheRidingPoseThreeColumnsLeft) {
  scene.drift_left_move();
  EXPECT_EQ(scene.rider_col, 33);
  EXPECT_EQ(scene.rider_row, 7);
  // The rows start at column 33. The head stands four columns into its line, so four blanks
  // precede it here, seven at home and ten after a drift to the right.
  EXPECT_EQ(figure(),
            "|\n"
            "|\n"
            "    ○|\n"
            "   <┫>|\n"
            "  ＜■＞|\n"
            "    ■ﾟ|\n");
}

TEST_F(Drift, RightMoveLeavesOnlyTheRidingPoseThreeColumnsRight) {
  scene.drift_right_move();
  EXPECT_EQ(scene.rider_col, 39);
  EXPECT_EQ(figure(),
            "|\n"
            "|\n"
            "          ○|\n"
            "         <┫>|\n"
            "        ＜■＞|\n"
            "          ■ﾟ|\n");
}

TEST_F(Drift, LeftThenRightAndSwayComeBackToTheRidingPoseInPlace) {
  const std::string home = figure();
  scene.drift_left_then_right();
  EXPECT_EQ(scene.rider_col, 36);
  EXPECT_EQ(figure(), home);
  scene.sway();
  EXPECT_EQ(scene.rider_col, 36);
  EXPECT_EQ(figure(), home);
}

TEST_F(Drift, StepsLeanTheHeadIntoTheDrift) {
  scene.drift_left_step();
  EXPECT_EQ(platform.text_at(7, 35, 6), "  ○ﾞ ");
  EXPECT_EQ(platform.text_at(8, 35, 8), "  <┫>  ");
  // Puts the rider back by hand without redrawing, so only the ten columns that the right step
  // writes from column 37 are compared.
  scene.rider_col = 36;
  scene.drift_right_step();
  EXPECT_EQ(platform.text_at(7, 37, 10), "      ○  ");
  EXPECT_EQ(platform.text_at(8, 37, 10), "    <┫>  ");
}

}  // namespace
}  // namespace rumo
