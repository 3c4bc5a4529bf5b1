/*
 * Checks what run() and setup_scene() leave on the screen and in the scene before the choreography
 * takes over. Stopping at tick 0 shows the setup alone, and stopping after one tick shows that the
 * clock line and the figure come later. A setup in the middle of a scene must clear the screen
 * while the rider and the ripple phase keep their values.
 */
#include <gtest/gtest.h>

#include "platform/fakes/fake_platform.h"
#include "scene/scene.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

// The screen of the first setup: star lines, both strips at offset 1.
std::string first_setup_screen() {
  std::string screen = "\n";
  screen += "                             *             ☆ ‥         *\n";
  screen += "\n";
  screen += "           *                                     *             *\n";
  screen += "\n\n\n";
  screen += "        . ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ..｡                         .O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ\n";
  for (int row = 9; row <= 25; ++row) screen += "\n";
  return screen;
}

TEST(Entry, SetsUpTheSceneAndPlacesTheRiderBeforeTheFirstTick) {
  FakePlatform platform;
  Scene scene(platform);
  // Left by the command prompt.
  platform.bios_locate(12, 3);
  // Stands for text already on the screen; the comparison below fails if setup does not clear it.
  platform.bios_write("x");
  platform.clear_log();
  platform.stop_after(0);
  EXPECT_THROW(scene.run(), FakePlatform::TickLimit);

  EXPECT_EQ(platform.screen_text(), first_setup_screen());
  EXPECT_TRUE(platform.break_checking());
  EXPECT_EQ(platform.cursor_mode(), 1u);
  EXPECT_EQ(scene.rider_row, 7);
  EXPECT_EQ(scene.rider_col, 36);
  // Setup sets the count to 0 and then calls scroll_strips once, which moves the strips from
  // offset 0 to 1.
  EXPECT_EQ(scene.strip_call_count, 1u);
  EXPECT_EQ(scene.strip_offset, 1);
  EXPECT_TRUE(scene.shown_clock.empty());

  const auto& log = platform.log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].op, Op::kEnableBreakChecking);
  EXPECT_EQ(log[1].op, Op::kSetCursorMode);
  EXPECT_EQ(log[1].value, kAnimationCursorMode);
  EXPECT_EQ(log[2].op, Op::kConsoleClear);
}

TEST(Entry, TheFirstTickWritesTheClockLineBeforeTheFirstFigureLine) {
  FakePlatform platform;
  Scene scene(platform);
  platform.stop_after(1);
  EXPECT_THROW(scene.run(), FakePlatform::TickLimit);
  EXPECT_EQ(platform.text_at(1, 1, 20), "1995/4/7(金) 09:05  ");
  EXPECT_EQ(platform.text_at(7, 36, 9), "   _｡｡_  ");
}

TEST(SetupScene, AgainInTheMiddleMovesTheStripsAtOnceAndKeepsTheRest) {
  FakePlatform platform;
  Scene scene(platform);
  scene.rider_row = 6;
  scene.rider_col = 35;
  scene.ripple_phase = 2;
  scene.strip_offset = 40;
  // A count in mid-cycle: setup must reset it, so that the strips move at once, from 40 to 41, and
  // the count ends at 1.
  scene.strip_call_count = 5;
  scene.shown_clock.assign("1995/4/7(金) 09:05");
  scene.standing_pose();

  scene.setup_scene();

  EXPECT_EQ(scene.strip_offset, 41);
  EXPECT_EQ(scene.strip_call_count, 1u);
  EXPECT_TRUE(scene.shown_clock.empty());
  EXPECT_EQ(scene.rider_row, 6);
  EXPECT_EQ(scene.rider_col, 35);
  EXPECT_EQ(scene.ripple_phase, 2);
  // Columns 30 to 51 cover the figure and the gap between the strips on row 8. Rows 2 and 4 are
  // left out because they hold stars.
  for (int row : {1, 5, 6, 7, 8, 9, 10, 11}) {
    EXPECT_EQ(platform.text_at(row, 30, 22), std::string(22, ' ')) << "row " << row;
  }
}

}  // namespace
}  // namespace rumo
