// The scene as terminals of other sizes show it, at the same scripted tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/fake_platform.h"
#include "platform/fakes/terminal_model.h"
#include "scene/scene.h"

namespace rumo {
namespace {

// What a terminal of `window` shows after `ticks` ticks of the scene, and
// the cursor mode the scene had set.
std::vector<std::string> shown_after(std::uint64_t ticks, WindowSize window) {
  FakePlatform platform;
  platform.place_in(window);
  platform.clock = [](std::uint64_t tick) {
    return ClockFields{.year = 1995,
                       .month = 4,
                       .day = 7,
                       .weekday = 6,
                       .hour = 9,
                       .minute = 5,
                       .second = static_cast<std::uint16_t>(tick / 60 % 60)};
  };
  platform.stop_after(ticks);
  Scene scene(platform);
  EXPECT_THROW(scene.run(), FakePlatform::TickLimit);
  TerminalModel terminal(window.rows, window.cols);
  terminal.write(platform.sent());
  return terminal.rows();
}

// Past the mount, in the middle of the drift: every element of the scene has
// been drawn, some of it over and over.
constexpr std::uint64_t kTicks = 1500;

TEST(Window, ALargerOneShowsThePictureCellForCellInItsMiddle) {
  const std::vector<std::string> as_laid_out = shown_after(kTicks, {25, 80});
  const std::vector<std::string> larger = shown_after(kTicks, {40, 120});
  for (int row = 1; row <= 40; ++row) {
    const int picture_row = row - 7;
    const bool inside = picture_row >= 1 && picture_row <= 25 && !as_laid_out[picture_row - 1].empty();
    EXPECT_EQ(larger[row - 1], inside ? std::string(20, ' ') + as_laid_out[picture_row - 1] : "") << "row " << row;
  }
}

TEST(Window, ASmallerOneShowsWhatFitsOfIt) {
  const std::vector<std::string> as_laid_out = shown_after(kTicks, {25, 80});
  const std::vector<std::string> smaller = shown_after(kTicks, {8, 40});
  for (int row = 1; row <= 8; ++row) {
    EXPECT_TRUE(as_laid_out[row - 1].starts_with(smaller[row - 1])) << "row " << row << ": " << smaller[row - 1];
  }
  EXPECT_NE(smaller[7], "");  // the left strip, whatever the ride drew below it
}

}  // namespace
}  // namespace rumo
