/*
 * Runs double_hop once from the riding pose and reads the log to check the order of frames, ride
 * steps and erasures, which the final screen can't show. The screen is then checked for the riding
 * pose back on the ground with nothing left above it.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scene/testing/scene_test_support.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

// The pose is drawn first because the hop has to leave old rows behind to blank. Clearing the log
// drops the writes of that pose, but its one tick stays in the tick count.
class DoubleHop : public ::testing::Test, public SceneAtHome {
 protected:
  DoubleHop() {
    scene.ride_pose(0);
    platform.clear_log();
    scene.double_hop();
  }
};

TEST_F(DoubleHop, DrawsFourFramesAndBlanksTheRowsLeftBehindInOrder) {
  std::vector<int> frame_rows;
  std::vector<std::pair<int, int>> erased;
  const auto& log = platform.log();
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].op == Op::kTick && log[i + 1].op == Op::kGetDate) {
      // A frame's tick is followed, after the tick's own reads, by a positioning at the rider's column.
      std::size_t j = i + 1;
      while (j < log.size() && log[j].op != Op::kBiosLocate && log[j].op != Op::kConsoleLocate) ++j;
      if (j < log.size() && log[j].op == Op::kBiosLocate && log[j].col == 36) frame_rows.push_back(log[j].row);
    }
    if (log[i].op == Op::kBiosLocate && log[i + 1].op == Op::kBiosWrite && log[i + 1].text == "          ") {
      erased.emplace_back(log[i].row, log[i].col);
    }
  }
  EXPECT_EQ(frame_rows, (std::vector<int>{6, 7, 5, 7}));
  // Rising to row 6 leaves row 10, and landing leaves row 6. Rising to row 5 leaves rows 10 and 9,
  // and landing leaves rows 5 and 6.
  EXPECT_EQ(erased, (std::vector<std::pair<int, int>>{{10, 36}, {6, 36}, {10, 36}, {9, 36}, {5, 36}, {6, 36}}));
}

TEST_F(DoubleHop, NoTickBetweenALiftedFramesRideStepAndItsErasures) {
  const auto& log = platform.log();
  int erasures = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    // From each erasure the log is searched back to the last tick. A positioning on row 11 in
    // between shows that the frame's ride step had already drawn its ripples.
    if (log[i].op != Op::kBiosWrite || log[i].text != "          ") continue;
    ++erasures;
    std::size_t j = i;
    bool ripple_since_tick = false;
    while (j-- > 0 && log[j].op != Op::kTick) ripple_since_tick |= log[j].op == Op::kBiosLocate && log[j].row == 11;
    EXPECT_TRUE(ripple_since_tick) << "erasure " << erasures;
  }
  EXPECT_EQ(erasures, 6);
  // Four frames of an opening tick and one ride step make 8, and the rides of 2, 10, 4 and 7 steps
  // make 23, so the hop takes 31 ticks.
  EXPECT_EQ(platform.ticks(), 1u + 31u);
}

TEST_F(DoubleHop, EndsOnTheGroundWithTheRowsAboveBlank) {
  EXPECT_EQ(scene.rider_row, 7);
  EXPECT_EQ(figure_rows(platform, 5, 10),
            "|\n"
            "|\n"
            "       ○|\n"
            "      <┫>|\n"
            "     ＜■＞|\n"
            "       ■ﾟ|\n");
}

}  // namespace
}  // namespace rumo
