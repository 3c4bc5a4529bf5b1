/*
 * Checks the per-tick step of the scene, the waits built from it, and what a key press sets off,
 * all against a fake platform that logs calls in order and keeps a record of the screen. A test
 * scripts the clock, keys or command tail first, then calls the scene, then compares the log, the
 * bytes sent or the cells shown. The fake outlives the scene that refers to it, and its log
 * accumulates until cleared, so a test that wants one tick's operations must clear it before that
 * tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/fakes/fake_platform.h"
#include "scene/scene.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

// Drops the arguments of the log entries, so a comparison of the result checks only which
// operations ran and in what order.
std::vector<Op> ops(const FakePlatform& platform) {
  std::vector<Op> result;
  for (const auto& entry : platform.log()) result.push_back(entry.op);
  return result;
}

// Fixes the minute, so that of two ticks only the first has a clock line to draw. Weekday 6 is the
// one shown as 金.
ClockFields at_second(std::uint16_t second) {
  return {.year = 1995, .month = 4, .day = 7, .weekday = 6, .hour = 9, .minute = 5, .second = second};
}

TEST(Tick, PacesThenUpdatesTheClockPollsAndReadsTheTimeAgain) {
  FakePlatform platform;
  Scene scene(platform);
  scene.tick();
  // The locate and write are the clock line's, drawn on the first tick. The last time reading
  // belongs to the twinkle, not to the clock.
  EXPECT_EQ(ops(platform),
            (std::vector<Op>{
                Op::kTick, Op::kGetDate, Op::kGetTime, Op::kBiosLocate, Op::kBiosWrite, Op::kPollKey, Op::kGetTime}));
  platform.clear_log();
  scene.tick();  // same minute, no key, no twinkle second: nothing is drawn
  EXPECT_EQ(ops(platform), (std::vector<Op>{Op::kTick, Op::kGetDate, Op::kGetTime, Op::kPollKey, Op::kGetTime}));
}

TEST(Tick, TwinklesByTheSecondsOfItsOwnTimeReading) {
  const std::vector<std::uint16_t> asterisk = {7, 11, 19, 33, 47, 52};
  const std::vector<std::uint16_t> star = {8, 12, 20, 34, 48, 53};
  for (std::uint16_t second = 0; second < 60; ++second) {
    FakePlatform platform;
    Scene scene(platform);
    platform.clock = [&](std::uint64_t) { return at_second(second); };
    // Marks the star's two cells, so that a second which draws nothing can be told from one that
    // draws; the blanks read at columns 43 and 46 show that neighbours stay untouched.
    platform.bios_locate(2, 44);
    platform.bios_write("??");
    scene.tick();
    const bool is_asterisk = std::ranges::count(asterisk, second) > 0;
    const bool is_star = std::ranges::count(star, second) > 0;
    EXPECT_EQ(platform.text_at(2, 43, 4), is_asterisk ? " ＊ " : is_star ? " ☆ " : " ?? ") << second;
    const auto& last = platform.log().back();
    EXPECT_EQ(last.op, is_asterisk || is_star ? Op::kBiosWrite : Op::kGetTime) << second;
  }
}

TEST(Tick, TwinkleFollowsFromTheSecondReadingNotTheClockUpdate) {
  FakePlatform platform;
  Scene scene(platform);
  int readings = 0;
  // The clock update reads second 6, which is in neither list, and the twinkle reads 7. Reusing
  // the first reading would draw nothing.
  platform.clock = [&](std::uint64_t) { return at_second(++readings == 1 ? 6 : 7); };
  scene.tick();
  EXPECT_EQ(platform.text_at(2, 44, 2), "＊");
}

TEST(WaitUnits, PerformsSixtyTicksPerUnitAndNothingElse) {
  // Zero units must not tick at all. With 20 ticks to a second, one unit gets no further than
  // second 3, while three units pass 7 and 8 and so draw both star forms.
  for (std::uint32_t units : {0u, 1u, 3u}) {
    FakePlatform waited, ticked;
    // A clock whose seconds pass, so that the ticks draw the twinkling star too.
    for (FakePlatform* p : {&waited, &ticked})
      p->clock = [](std::uint64_t tick) { return at_second(static_cast<std::uint16_t>(tick / 20 % 60)); };
    Scene(waited).wait_units(units);
    Scene ticking(ticked);
    for (std::uint32_t i = 0; i < 60 * units; ++i) ticking.tick();
    EXPECT_EQ(waited.ticks(), 60u * units);
    EXPECT_EQ(ops(waited), ops(ticked)) << units;
    EXPECT_EQ(waited.sent(), ticked.sent()) << units;
  }
}

TEST(GotoRider, TicksFirstThenPlacesTheCursorAtTheDrawingPosition) {
  FakePlatform platform;
  Scene scene(platform);
  platform.clock = [](std::uint64_t) { return at_second(7); };  // the tick leaves the cursor at row 2
  scene.rider_row = 7;
  scene.rider_col = 36;
  scene.goto_rider();
  EXPECT_EQ(platform.ticks(), 1u);
  EXPECT_EQ(platform.log().back().op, Op::kBiosLocate);
  EXPECT_EQ(platform.cursor_row(), 7);
  EXPECT_EQ(platform.cursor_col(), 36);
}

TEST(KeyAction, EscapeRunsOasysOnAClearedScreenAndRebuildsTheScene) {
  FakePlatform platform;
  Scene scene(platform);
  platform.clock = [](std::uint64_t) { return at_second(7); };
  scene.setup_scene();
  scene.tick();
  platform.press_key(0, 27);
  std::string screen_while_running;
  // Neither of the modes expected below, so the check fails if the command never ran.
  std::uint32_t mode_while_running = 9;
  platform.on_run = [&](FakePlatform& p, const std::string&) {
    screen_while_running = p.screen_text();
    mode_while_running = p.cursor_mode();
  };

  scene.tick();

  EXPECT_EQ(platform.commands_run(), std::vector<std::string>{"OASYS"});
  // Twenty-five empty rows: the clear comes before the command runs.
  EXPECT_EQ(screen_while_running, std::string(25, '\n'));
  EXPECT_EQ(mode_while_running, 0u);
  EXPECT_EQ(platform.cursor_mode(), 1u);
  EXPECT_EQ(platform.text_at(2, 44, 2), "＊");  // the twinkle step of the same tick
  EXPECT_EQ(platform.text_at(8, 9, 1), " ");    // strips moved to offset 2
  // The clock was updated before the key was polled, so the clear wiped it. The next tick draws it
  // again although the minute is the same, because the rebuild makes the clock line due.
  EXPECT_EQ(platform.text_at(1, 1, 20), std::string(20, ' '));
  scene.tick();
  EXPECT_EQ(platform.text_at(1, 1, 18), "1995/4/7(金) 09:05");
}

TEST(KeyAction, AnotherKeyRunsTheCommandTailEachTimeAndRebuilds) {
  for (std::uint16_t key : {std::uint16_t{'x'}, std::uint16_t{0x8140}, std::uint16_t{3}}) {
    FakePlatform platform;
    Scene scene(platform);
    platform.set_command_tail("make coffee");
    scene.setup_scene();
    // Two presses are queued and a tick polls once, so two ticks run the command twice.
    platform.press_key(0, key);
    platform.press_key(0, key);
    scene.tick();
    scene.tick();
    EXPECT_EQ(platform.commands_run(), (std::vector<std::string>{"make coffee", "make coffee"})) << key;
    EXPECT_EQ(platform.cursor_mode(), 1u);
    EXPECT_EQ(platform.text_at(2, 44, 2), "☆");
  }
}

struct BannerCase {
  const char* name;
  bool on_a_terminal;
  // How what was sent ends: the clear, the cursor shown, the banner.
  std::string ends_with;
  std::string screen;  // what the screen's record shows at the end
};

class BannerKey : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerKey, AnotherKeyWithoutCommandTailWritesTheBannerAndEnds) {
  FakePlatform platform(GetParam().on_a_terminal);
  Scene scene(platform);
  scene.setup_scene();
  // Draws the clock line before the key arrives, which puts the cursor where the case without a
  // terminal expects the banner.
  scene.tick();
  platform.press_key(0, 'q');
  // The fake ends the program by throwing, so nothing after the exit call in the tick runs.
  try {
    scene.tick();
    FAIL() << "the tick returned";
  } catch (const FakePlatform::Exit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(platform.stdout_bytes(), "RUMO v1.01 by VELTA");
  EXPECT_TRUE(platform.sent().ends_with(GetParam().ends_with)) << ::testing::PrintToString(platform.sent());
  EXPECT_EQ(platform.screen_text(), GetParam().screen);
  // No rebuild follows on this path, so the mode set for handing over stays.
  EXPECT_EQ(platform.cursor_mode(), 0u);
  EXPECT_TRUE(platform.commands_run().empty());
}

const BannerCase kBannerScreens[] = {
    // Nothing of the scene is left on the alternate screen, and the banner
    // is written after everything, at the user's own cursor.
    {"OnATerminal", true, "\x1b[2J\x1b[H\x1b[?25hRUMO v1.01 by VELTA\r\n", std::string(25, '\n')},
    // The stream gets the banner right after the clear; the cursor was
    // left after the clock line.
    {"WithNoTerminal",
     false,
     "\x1b[2J\x1b[?25hRUMO v1.01 by VELTA",
     std::string(18, ' ') + "RUMO v1.01 by VELTA\n" + std::string(24, '\n')},
};

// The names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Screens, BannerKey, ::testing::ValuesIn(kBannerScreens),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
