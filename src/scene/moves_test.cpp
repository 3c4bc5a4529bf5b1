/*
 * Runs the scene's moves on a fake platform and checks their timing, their drawing and where they
 * leave the rider. The timing tests work from the platform's log: count sorts its entries into
 * ticks, ride steps and frames, and frame_holds turns the frames' tick numbers into durations. The
 * drawing tests compare screen rows, once in the middle of a move.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene/testing/scene_test_support.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

struct Counts {
  std::uint64_t ticks = 0;
  int ride_steps = 0;                      // ripple writes, one per ride step
  int frames = 0;                          // ticks followed by a positioning in the figure's rows
  std::vector<std::uint64_t> frame_ticks;  // the number of each frame's tick
};

Counts count(const FakePlatform& platform) {
  Counts counts{platform.ticks()};
  // Set by a tick and cleared by the first positioning below row 2. A frame's later rows are
  // positioned with no tick between them, so its four rows count as one frame.
  bool after_tick = false;
  std::uint64_t tick = 0;
  for (const auto& entry : platform.log()) {
    if (entry.op == Op::kTick) {
      after_tick = true;
      ++tick;
    }
    // Pedal also positions through the console, and those entries are passed over here.
    if (entry.op != Op::kBiosLocate) continue;
    if (entry.row == 11) ++counts.ride_steps;
    // The columns span the home column 36 and three to either side, as far as the drifts go. The
    // wheel cells at column 40 fall outside; after a left drift they fall inside, but by then the
    // ripple on row 11 has cleared after_tick.
    if (after_tick && entry.row >= 5 && entry.row <= 10 && entry.col >= 33 && entry.col <= 39) {
      ++counts.frames;
      counts.frame_ticks.push_back(tick);
    }
    // Positionings on rows 1 and 2, such as the twinkle star's, do not use up the tick.
    if (entry.row > 2) after_tick = false;
  }
  return counts;
}

TEST(Moves, TicksRideStepsFramesAndPositionChanges) {
  struct Case {
    const char* name;
    void (*move)(Scene&);
    std::uint64_t ticks;
    int ride_steps;
    int frames;
    int col_change;
  };
  // In each row the ticks are the frames plus the ride steps plus 60 for each unit waited: set_off
  // has 1 + 1 + 60 = 62, and rest_sequence 11 frames and 22 units, 11 + 1320 = 1331.
  const Case cases[] = {
      {"cycle_alone_frame", [](Scene& s) { s.cycle_alone_frame(); }, 121, 0, 1, 0},
      {"beside_cycle_frame", [](Scene& s) { s.beside_cycle_frame(); }, 121, 0, 1, 0},
      {"climb_frame", [](Scene& s) { s.climb_frame(); }, 61, 0, 1, 0},
      {"mount_sequence", [](Scene& s) { s.mount_sequence(); }, 364, 0, 4, 0},
      {"set_off", [](Scene& s) { s.set_off(); }, 62, 1, 1, 0},
      {"dust_stop", [](Scene& s) { s.dust_stop(); }, 6, 4, 2, 0},
      {"rest_frame_one", [](Scene& s) { s.rest_frame_one(); }, 1, 0, 1, 0},
      {"rest_frame_two", [](Scene& s) { s.rest_frame_two(); }, 1, 0, 1, 0},
      {"rest_sequence", [](Scene& s) { s.rest_sequence(); }, 1331, 0, 11, 0},
      {"tall_pose_sequence", [](Scene& s) { s.tall_pose_sequence(); }, 76, 12, 4, 0},
      {"dismount_sequence", [](Scene& s) { s.dismount_sequence(); }, 364, 0, 4, 0},
      {"sway", [](Scene& s) { s.sway(); }, 32, 30, 2, 0},
      {"drift_right_step", [](Scene& s) { s.drift_right_step(); }, 8, 7, 1, +1},
      {"drift_right_move", [](Scene& s) { s.drift_right_move(); }, 43, 36, 7, +3},
      {"drift_left_step", [](Scene& s) { s.drift_left_step(); }, 8, 7, 1, -1},
      {"drift_left_move", [](Scene& s) { s.drift_left_move(); }, 43, 36, 7, -3},
      {"drift_left_then_right", [](Scene& s) { s.drift_left_then_right(); }, 102, 86, 16, 0},
      {"double_hop", [](Scene& s) { s.double_hop(); }, 31, 27, 4, 0},
      {"ride_pose(7)", [](Scene& s) { s.ride_pose(7); }, 8, 7, 1, 0},
      {"wait_units(2)", [](Scene& s) { s.wait_units(2); }, 120, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so that no row, column or ripple phase carries over.
    SceneAtHome home;
    c.move(home.scene);
    const Counts counts = count(home.platform);
    EXPECT_EQ(counts.ticks, c.ticks) << c.name;
    EXPECT_EQ(counts.ride_steps, c.ride_steps) << c.name;
    EXPECT_EQ(counts.frames, c.frames) << c.name;
    // Holds only if each frame's last line takes back the three rows its other lines went down.
    EXPECT_EQ(home.scene.rider_row, 7) << c.name;
    EXPECT_EQ(home.scene.rider_col, 36 + c.col_change) << c.name;
  }
}

TEST(Moves, MountEndsInTheStandingPoseAndDismountWithTheCycleAlone) {
  SceneAtHome home;
  auto& [platform, scene] = home;
  scene.mount_sequence();
  EXPECT_EQ(figure_rows(platform, 7, 10),
            "       ○|\n"
            "      <┫>|\n"
            "      /■＞|\n"
            "    _/ ■ﾟ|\n");
  scene.dismount_sequence();
  EXPECT_EQ(figure_rows(platform, 7, 10),
            "      _｡｡_|\n"
            "      .┴.|\n"
            "       ■|\n"
            "      /■ﾟ|\n");
}

// How many ticks each frame stands, from its own tick to the next frame's or
// to the end of the move.
std::vector<std::uint64_t> frame_holds(void (*move)(Scene&)) {
  SceneAtHome home;
  move(home.scene);
  std::vector<std::uint64_t> holds;
  const std::vector<std::uint64_t> starts = count(home.platform).frame_ticks;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // The last frame ends one past the final tick, since its own tick counts as held. The mount's
    // frames start at ticks 1, 122, 243 and 304 of 364, so the last stands 365 - 304 = 61.
    holds.push_back((i + 1 < starts.size() ? starts[i + 1] : home.platform.ticks() + 1) - starts[i]);
  }
  return holds;
}

TEST(Moves, FramesAreHeldForTheirWaits) {
  using Holds = std::vector<std::uint64_t>;
  // Each hold is the frame's own tick plus 60 per unit, so 61, 121 and 181 stand for one, two and
  // three units.
  EXPECT_EQ(frame_holds([](Scene& s) { s.rest_sequence(); }),
            (Holds{61, 61, 121, 121, 181, 181, 181, 181, 61, 61, 121}));
  EXPECT_EQ(frame_holds([](Scene& s) { s.mount_sequence(); }), (Holds{121, 121, 61, 61}));
  EXPECT_EQ(frame_holds([](Scene& s) { s.dismount_sequence(); }), (Holds{61, 61, 121, 121}));
}

TEST(Moves, TallPoseDrawsFiveRowsAndLeavesTheTopOneBlank) {
  SceneAtHome home;
  auto& [platform, scene] = home;
  scene.standing_pose();
  std::string five_rows;
  platform.on_tick = [&](const FakePlatform& p) {
    // The leading 1 is the tick of the standing_pose above. The picture is taken at tick 68 of 77,
    // because row 6 is blank again by the end.
    if (p.ticks() == 1 + 62 + 4 + 1) five_rows = figure_rows(p, 6, 10);  // after the five-row frame
  };
  scene.tall_pose_sequence();
  EXPECT_EQ(five_rows,
            "       ■ ﾞ|\n"
            "      <○>|\n"
            "     ＜┫＞　|\n"
            "       ■||\n"
            "       ■|\n");
  EXPECT_EQ(figure_rows(platform, 6, 10),
            "|\n"
            "      <○>|\n"
            "     ＜┫＞　|\n"
            "       ■||\n"
            "       ■|\n");
  EXPECT_EQ(scene.rider_row, 7);
}

}  // namespace
}  // namespace rumo
