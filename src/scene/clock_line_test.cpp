/*
 * Runs update_clock on a fake platform whose clock is a lambda, then compares the text on row 1,
 * the scene's record of the shown line and the log of platform calls. The tests cover how the line
 * is built, when a write is skipped, and how a shorter line clears the end of a longer one.
 */
#include <gtest/gtest.h>

#include "platform/fakes/fake_platform.h"
#include "scene/scene.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

// Counts locates to the top left cell. The blanks after a shorter line follow without a locate of
// their own, so such an update still counts once.
int clock_writes(const FakePlatform& platform) {
  int writes = 0;
  for (const auto& entry : platform.log()) {
    if (entry.op == Op::kBiosLocate && entry.row == 1 && entry.col == 1) ++writes;
  }
  return writes;
}

TEST(UpdateClock, BuildsTheLineFromDateAndTime) {
  struct Case {
    ClockFields now;
    const char* line;
  };
  // Weekday 1 is Sunday; 0 and 8 lie outside 1 to 7 and leave the parentheses empty.
  const Case cases[] = {
      {{1995, 4, 7, 6, 9, 5, 0}, "1995/4/7(金) 09:05"},
      {{1995, 12, 31, 1, 23, 59, 0}, "1995/12/31(日) 23:59"},
      {{1996, 1, 1, 2, 0, 0, 0}, "1996/1/1(月) 00:00"},
      {{1996, 10, 15, 3, 10, 10, 0}, "1996/10/15(火) 10:10"},
      {{2024, 6, 5, 4, 12, 30, 0}, "2024/6/5(水) 12:30"},
      {{2024, 6, 6, 5, 1, 9, 0}, "2024/6/6(木) 01:09"},
      {{2024, 6, 8, 7, 20, 0, 0}, "2024/6/8(土) 20:00"},
      {{999, 1, 2, 0, 3, 4, 0}, "999/1/2() 03:04"},
      {{65535, 1, 2, 8, 3, 4, 0}, "65535/1/2() 03:04"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    Scene scene(platform);
    platform.clock = [&](std::uint64_t) { return c.now; };
    scene.update_clock();
    const std::string line = c.line;
    EXPECT_EQ(platform.text_at(1, 1, static_cast<int>(scene.shown_clock.size())), line);
    // The shown size is in Shift-JIS bytes, which equal columns, while line is UTF-8: the first
    // case has 18 and 19 bytes, so 7 blanks must follow.
    EXPECT_EQ(platform.text_at(1, 1, 25).substr(line.size()), std::string(25 - scene.shown_clock.size(), ' '));
    EXPECT_EQ(scene.work_line.view(), scene.shown_clock.view());
  }
}

TEST(UpdateClock, WritesOnlyWhenTheLineChangesOrAfterASetup) {
  FakePlatform platform;
  Scene scene(platform);
  std::uint16_t minute = 5;
  platform.clock = [&](std::uint64_t) { return ClockFields{1995, 4, 7, 6, 9, minute, 0}; };
  scene.update_clock();
  scene.update_clock();
  EXPECT_EQ(clock_writes(platform), 1);
  minute = 6;
  scene.update_clock();
  scene.update_clock();
  EXPECT_EQ(clock_writes(platform), 2);
  // Setup empties shown_clock, so the next update writes although the minute is the same.
  scene.setup_scene();
  scene.update_clock();
  EXPECT_EQ(clock_writes(platform), 3);
  EXPECT_EQ(platform.text_at(1, 1, 18), "1995/4/7(金) 09:06");
}

TEST(UpdateClock, BlanksTheColumnsOfALongerLineItReplaces) {
  FakePlatform platform;
  Scene scene(platform);
  ClockFields now{1995, 12, 31, 1, 23, 59, 0};
  platform.clock = [&](std::uint64_t) { return now; };
  // Column 21 is the first past the 20-column line, so this mark is lost if too many blanks are
  // written.
  platform.bios_locate(1, 21);
  platform.bios_write("#");
  scene.update_clock();
  platform.clear_log();

  now = {1996, 1, 1, 2, 0, 0, 0};
  scene.update_clock();

  EXPECT_EQ(platform.text_at(1, 1, 21), "1996/1/1(月) 00:00  #");
  EXPECT_EQ(scene.shown_clock.view(), "1996/1/1(\x8C\x8E) 00:00");
  // Reading the date and the time takes two entries; then come the locate, the line of 18 bytes
  // and the 2 blanks that make up the old 20.
  ASSERT_EQ(platform.log().size(), 5u);
  EXPECT_EQ(platform.log()[2].op, Op::kBiosLocate);
  EXPECT_EQ(platform.log()[3].text, "1996/1/1(\x8C\x8E) 00:00");
  EXPECT_EQ(platform.log()[4].text, "  ");

  platform.clear_log();
  now = {1996, 1, 10, 4, 0, 0, 0};  // longer again: no blanks follow
  scene.update_clock();
  ASSERT_EQ(platform.log().size(), 4u);
  EXPECT_EQ(platform.text_at(1, 1, 21), "1996/1/10(水) 00:00 #");
}

}  // namespace
}  // namespace rumo
