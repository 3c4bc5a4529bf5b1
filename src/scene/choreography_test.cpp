/*
 * Runs the whole scene on a fake platform and judges it by the platform's log and screen and by
 * the scene's own position fields. A tick limit ends each run with an exception, after which the
 * log is examined; hooks set before the run look at the screen while it goes on. The tick numbers
 * and columns in the tables follow from the choreography's timing, so a change to the length of
 * any step moves them.
 */
#include "scene/choreography.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fakes/fake_platform.h"
#include "platform/screen/text_encoder.h"
#include "scene/double_byte_characters.h"
#include "scene/testing/scene_test_support.h"

namespace rumo {
namespace {

// Takes each cursor placement on row 11 as one ride step, so the count is right only while a step
// places the cursor there exactly once.
int ride_steps(const FakePlatform& platform) {
  return static_cast<int>(std::ranges::count_if(platform.log(), [](const FakePlatform::Entry& e) {
    return e.op == FakePlatform::Op::kBiosLocate && e.row == 11;
  }));
}

// Runs the scene from its entry point until `ticks` ticks are done.
void run_for(Scene& scene, FakePlatform& platform, std::uint64_t ticks) {
  // Set before the run, since the scene is expected to leave run() only through this limit.
  platform.stop_after(ticks);
  EXPECT_THROW(scene.run(), FakePlatform::TickLimit);
}

TEST(Choreography, OnePassIs3572TicksAnd1104RideStepsAndEndsWhereItBegan) {
  // The second pass shows that the first leaves nothing behind that alters the length or the end
  // position: 7144 ticks, 2208 ride steps.
  for (std::uint64_t passes : {1u, 2u}) {
    FakePlatform platform;
    Scene scene(platform);
    run_for(scene, platform, passes * kTicksPerPass);
    EXPECT_EQ(ride_steps(platform), static_cast<int>(passes) * 1104);
    EXPECT_EQ(scene.rider_row, 7);
    EXPECT_EQ(scene.rider_col, 36);
    EXPECT_EQ(scene.ripple_phase, 0);
    // The next tick is the first of the next pass: the lone cycle, drawn as the pass ended.
    EXPECT_EQ(platform.text_at(7, 36, 9), "   _｡｡_  ");
    EXPECT_EQ(platform.log().back().op, FakePlatform::Op::kGetTime);
  }
}

TEST(Choreography, DrawingPositionAtEveryTickAndAfterTheDrifts) {
  FakePlatform platform;
  Scene scene(platform);
  std::map<std::uint64_t, int> col_at;  // rider_col as the tick numbered by the key begins
  std::set<int> rows;
  platform.on_tick = [&](const FakePlatform& p) {
    col_at[p.ticks()] = scene.rider_col;
    rows.insert(scene.rider_row);
    EXPECT_GE(scene.rider_col, 33);
    EXPECT_LE(scene.rider_col, 39);
  };
  run_for(scene, platform, kTicksPerPass);
  // The whole set is compared, so each of the three rows must be visited, and no other.
  EXPECT_EQ(rows, (std::set<int>{5, 6, 7}));
  // The ticks before steps 6, 8, 10, 12, 26, 28, 32 and 34: each follows a drift move.
  const std::map<std::uint64_t, int> after_drifts = {
      {832, 33},
      {877, 36},
      {922, 33},
      {967, 36},
      {2858, 33},
      {2903, 36},
      {3082, 39},
      {3127, 36},
  };
  for (const auto& [tick, col] : after_drifts) {
    // A tick the hook never saw reads as 0 from the map, which matches no expected column, so it
    // fails too.
    EXPECT_EQ(col_at[tick], col) << "tick " << tick;
    EXPECT_EQ(col_at[tick - 1], col) << "the last tick of the drift before " << tick;
  }
}

TEST(Choreography, FigureRowsShowOnlyTheLastLineWrittenToThemAtEveryTickOfTwoPasses) {
  FakePlatform platform;
  Scene scene(platform);
  WriteTracker tracker;
  constexpr int kLeft = 33, kRight = 49, kWidth = kRight - kLeft + 1;
  // A model of the figure's area, built from the logged writes alone and compared with the screen
  // at every tick. Screen column c is index c - 33 of a row's string.
  std::array<std::string, 6> expected;  // rows 5 to 10, columns 33 to 49
  expected.fill(std::string(kWidth, ' '));
  int checked = 0;

  platform.on_tick = [&](const FakePlatform& p) {
    // A failed ASSERT returns from this lambda only and the scene runs on, so later ticks have to
    // be skipped here.
    if (::testing::Test::HasFatalFailure()) return;  // report the first tick that goes wrong only
    for (const PositionedWrite& w : tracker.take(p.log())) {
      // The last column covered, one byte to a column: 9 bytes at column 36 end at 44.
      const int end = w.col + static_cast<int>(w.text.size()) - 1;
      if (w.row < 5 || w.row > 10 || end < kLeft || w.col > kRight) continue;
      // Writes wholly outside the area were skipped above; one that straddles its edge gets here
      // and fails.
      ASSERT_GE(w.col, kLeft) << "row " << w.row << " at tick " << w.tick;
      ASSERT_LE(end, kRight) << "row " << w.row << " at tick " << w.tick;
      std::string& row = expected[w.row - 5];
      // Blanking the model's row first makes the test demand that a new figure line leaves nothing
      // of the old one beside it. A wheel cell replaces its own two columns and keeps the rest.
      if (w.text.size() > 2) row.assign(kWidth, ' ');  // a figure line; two bytes are a wheel cell
      row.replace(w.col - kLeft, w.text.size(), w.text);
    }
    for (int row = 5; row <= 10; ++row) {
      ASSERT_EQ(p.bytes_at(row, kLeft, kWidth), expected[row - 5]) << "row " << row << " at tick " << p.ticks();
      // Looks for U+FFFD, the mark of bytes that form no character, such as half of a double-byte
      // one. The byte comparison alone would miss it, since the model would hold the same half.
      ASSERT_EQ(p.text_at(row, kLeft, kWidth).find("\xEF\xBF\xBD"), std::string::npos)
          << "row " << row << " at tick " << p.ticks();
    }
    ++checked;
  };
  run_for(scene, platform, 2 * kTicksPerPass);
  // The hook is called once more than there are ticks, 7145 times for 7144; the count also shows
  // that no tick went unchecked.
  EXPECT_EQ(checked, 2 * kTicksPerPass + 1);
}

TEST(Choreography, EveryDoubleByteCharacterWrittenIsInTheExportedSet) {
  FakePlatform platform;
  Scene scene(platform);
  // The weekday moves on every 600 ticks and comes round after 4200, so all seven turn up within
  // two passes: tick 4199 gives 7, tick 4200 gives 1 again.
  platform.clock = [](std::uint64_t tick) {
    return ClockFields{.year = 1995,
                       .month = 4,
                       .day = 7,
                       .weekday = static_cast<std::uint16_t>(1 + tick / 600 % 7),
                       .hour = 9,
                       .minute = 5,
                       .second = static_cast<std::uint16_t>(tick % 60)};
  };
  platform.set_command_tail("true");
  // The two keys lead to different commands, 27 to OASYS and the other to the command tail, so the
  // characters written around both are in the log.
  platform.press_key(1000, 27);
  platform.press_key(5000, 'k');
  run_for(scene, platform, 2 * kTicksPerPass);

  std::set<std::string> written;
  for (const auto& entry : platform.log()) {
    if (entry.op != FakePlatform::Op::kBiosWrite) continue;
    for (std::size_t i = 0; i < entry.text.size(); ++i) {
      if (!is_screen_lead_byte(static_cast<unsigned char>(entry.text[i]))) continue;
      ASSERT_LT(i + 1, entry.text.size()) << "a double-byte character cut in half";
      written.insert(entry.text.substr(i, 2));
      // Steps over the trail byte, which could pass for a lead byte itself and put the pairing out
      // of step.
      ++i;
    }
  }
  const std::set<std::string> exported(scene_double_byte_characters().begin(), scene_double_byte_characters().end());
  // Equality works both ways: a character written but not exported fails, and so does an exported
  // one that two passes never write.
  EXPECT_EQ(written, exported);
  EXPECT_EQ(platform.commands_run(), (std::vector<std::string>{"OASYS", "true"}));
}

// The figure's writes (columns 33 to 49 of rows 5 to 10), with their ticks.
std::vector<PositionedWrite> figure_writes(const FakePlatform& platform) {
  std::vector<PositionedWrite> writes;
  for (PositionedWrite& w : positioned_writes(platform.log())) {
    if (w.row >= 5 && w.row <= 10 && w.col >= 33 && w.col <= 49) writes.push_back(std::move(w));
  }
  return writes;
}

TEST(Choreography, AKeyInTheMiddleOfTheRestIsFollowedByTheRestOfIt) {
  FakePlatform undisturbed;
  Scene undisturbed_scene(undisturbed);
  run_for(undisturbed_scene, undisturbed, kTicksPerPass);

  FakePlatform platform;
  Scene scene(platform);
  platform.set_command_tail("fortune");
  constexpr std::uint64_t kKeyTick = 1137 + 500;  // within step 16, the rest
  platform.press_key(kKeyTick, 'x');
  std::string figure_after_key;
  platform.on_tick = [&](const FakePlatform& p) {
    if (p.ticks() == kKeyTick) {
      for (int row = 5; row <= 10; ++row) figure_after_key += p.text_at(row, 33, 17);
    }
  };
  run_for(scene, platform, kTicksPerPass);

  EXPECT_EQ(platform.commands_run(), std::vector<std::string>{"fortune"});
  EXPECT_EQ(figure_after_key, std::string(6 * 17, ' '));  // cleared, not yet redrawn
  const auto expected = figure_writes(undisturbed);
  const auto actual = figure_writes(platform);
  // The sizes must agree first, as the loop indexes both lists by i.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Ticks are compared too, so the key and its command may neither use up a tick nor add a write
    // to the figure: it comes back with the writes the rest makes anyway.
    ASSERT_EQ(actual[i].tick, expected[i].tick) << i;
    ASSERT_EQ(actual[i].row, expected[i].row) << i;
    ASSERT_EQ(actual[i].col, expected[i].col) << i;
    ASSERT_EQ(actual[i].text, expected[i].text) << i;
  }
  EXPECT_EQ(scene.rider_row, 7);
  EXPECT_EQ(scene.rider_col, 36);
}

}  // namespace
}  // namespace rumo
