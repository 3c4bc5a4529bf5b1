/*
 * Checks the pedal, the ripples and the ride loop against the fake platform's log and screen. The
 * wheel is checked by log order, because its cells are overwritten many times before the tick and
 * the screen keeps only the last state; the ripples are compared as text on row 11. The last test
 * follows a key press through one whole ride step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene/testing/scene_test_support.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

// One locate joined with the write after it. The comparison includes the channel, so a locate
// through the wrong one fails even where the screen would look the same.
struct Placed {
  Op channel;
  int row;
  int col;
  std::string text;
  bool operator==(const Placed&) const = default;
};

TEST(Pedal, SixteenWritesThroughTheListedChannelsThenOneTick) {
  SceneAtHome home;
  auto& [platform, scene] = home;
  scene.pedal();

  const std::string black = "\x81\xA1", white = "\x81\xA0", blank = "  ";
  const Op bios = Op::kBiosLocate, console = Op::kConsoleLocate;
  // With the rider at row 7, column 36, the wheel cells are in rows 9 and 10 at column 40.
  const std::vector<Placed> pass = {
      {console, 10, 40, black},
      {bios, 9, 40, black},
      {bios, 10, 40, blank},
      {console, 9, 40, white},
      {console, 10, 40, white},
      {console, 9, 40, blank},
      {console, 10, 40, black},
      {console, 9, 40, black},
  };
  std::vector<Placed> expected = pass;
  expected.insert(expected.end(), pass.begin(), pass.end());

  const auto& log = platform.log();
  ASSERT_GE(log.size(), 33u);
  std::vector<Placed> written;
  // Entries come in pairs, so 16 writes take indexes 0 to 31 and the tick is at 32.
  for (std::size_t i = 0; i < 32; i += 2) {
    ASSERT_EQ(log[i + 1].op, Op::kBiosWrite);
    written.push_back({log[i].op, log[i].row, log[i].col, log[i + 1].text});
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(log[32].op, Op::kTick);
  EXPECT_EQ(platform.ticks(), 1u);
  EXPECT_EQ(platform.text_at(9, 39, 4), " ■ ");
  EXPECT_EQ(platform.text_at(10, 39, 4), " ■ ");
}

TEST(Pedal, FollowsALoweredRiderRow) {
  FakePlatform platform;
  Scene scene(platform);
  scene.rider_row = 5;
  scene.rider_col = 33;
  scene.ride_step();
  EXPECT_EQ(platform.text_at(7, 37, 2), "■");
  EXPECT_EQ(platform.text_at(8, 37, 2), "■");
  // The ripple row stays 11 whatever the rider's row. Its text begins at column 33 - 16 = 17, and
  // the first mark, after 16 blanks, is at 33.
  EXPECT_EQ(platform.text_at(11, 33, 1), "~");
}

TEST(RideStep, RipplesRunOutwardOnePhasePerStep) {
  SceneAtHome home;
  auto& [platform, scene] = home;
  const char* rows[] = {
      "                ~        ~                  ",
      "          ~~                  ~~            ",  // the blanks beyond it are phase 0's
      " ~~~                                  ~~~   ",
      "                ~        ~                  ",
  };
  for (const char* row : rows) {
    scene.ride_step();
    EXPECT_EQ(platform.text_at(11, 20, 44), row);
  }
  // Four steps draw phases 0, 1, 2 and 0 and leave 1, so the step after the setup puts its first
  // mark ten columns past 20, at 30.
  EXPECT_EQ(scene.ripple_phase, 1);
  EXPECT_EQ(platform.ticks(), 4u);
  EXPECT_EQ(scene.strip_call_count, 4u);

  scene.setup_scene();  // keeps the phase
  scene.ride_step();
  EXPECT_EQ(platform.text_at(11, 30, 2), "~~");
}

TEST(Ride, PerformsOneTickPerStepAndNothingForZero) {
  SceneAtHome home;
  auto& [platform, scene] = home;
  scene.ride(0);
  EXPECT_TRUE(platform.log().empty());
  scene.ride(7);
  EXPECT_EQ(platform.ticks(), 7u);
  EXPECT_EQ(scene.ripple_phase, 1);
}

TEST(RideStep, AKeyDuringThePedalActsAfterItsSixteenWritesThenTheRippleFollows) {
  SceneAtHome home;
  auto& [platform, scene] = home;
  platform.press_key(0, 27);
  scene.ride_step();

  const auto& log = platform.log();
  std::size_t writes_before_tick = 0;
  std::size_t i = 0;
  for (; log[i].op != Op::kTick; ++i) writes_before_tick += log[i].op == Op::kBiosWrite;
  EXPECT_EQ(writes_before_tick, 16u);
  for (; log[i].op != Op::kRunCommand; ++i) {
  }
  EXPECT_EQ(log[i].text, "OASYS");
  EXPECT_EQ(log.back().op, Op::kBiosWrite);
  EXPECT_EQ(platform.text_at(11, 20, 44), "                ~        ~                  ");
  EXPECT_EQ(platform.text_at(9, 40, 2), "  ");  // the wheel cells come back with the next pedal
  // Setup during the tick zeroes the count and its own scroll_strips adds one; the ripple step
  // adds the second.
  EXPECT_EQ(scene.strip_call_count, 2u);
}

}  // namespace
}  // namespace rumo
