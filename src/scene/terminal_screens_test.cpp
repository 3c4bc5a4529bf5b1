// What a terminal shows of the scene, fed with what the platform sends it,
// is at every tick's end what the scene's record holds, placed in the window:
// over two whole passes, in windows as laid out, larger and smaller, on
// terminals that give ambiguous-width characters one column and two, and
// after the terminal was wiped, resized, taken by a command or given back and
// taken again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fakes/fake_platform.h"
#include "platform/fakes/terminal_model.h"
#include "platform/screen/escape_sequences.h"
#include "scene/choreography.h"
#include "scene/scene.h"

namespace rumo {
namespace {

// What a terminal of `window` must show: each row of the record in the
// codeset, from the picture's place, with no more of it than fits the window
// and the window's last cell blank.
class ExpectedScreen {
 public:
  ExpectedScreen(WindowSize window, int ambiguous_width)
      : window_(window),
        rows_(window.rows - 1, window.cols, ambiguous_width),
        last_row_(1, window.cols - 1, ambiguous_width) {
    encoder_.set_ambiguous_width(ambiguous_width);
  }

  WindowSize window() const { return window_; }
  std::vector<std::string> rows(const FakePlatform& platform) {
    const int row_offset = std::max(0, (window_.rows - FakePlatform::kRows) / 2);
    const int col_offset = std::max(0, (window_.cols - FakePlatform::kCols) / 2);
    rows_.clear();
    last_row_.clear();
    for (int row = 1; row <= window_.rows; ++row) {
      const int picture_row = row - row_offset;
      if (picture_row < 1 || picture_row > FakePlatform::kRows) continue;
      OutputBuffer text;
      text.append("\x1b[" + std::to_string(row == window_.rows ? 1 : row) + ";" + std::to_string(1 + col_offset) + "H");
      encoder_.append(platform.bytes_at(picture_row, 1), text);
      (row == window_.rows ? last_row_ : rows_).write(text.pending());
    }
    std::vector<std::string> all = rows_.rows();
    all.push_back(last_row_.rows()[0]);
    return all;
  }

 private:
  WindowSize window_;
  TextEncoder encoder_{"UTF-8"};
  TerminalModel rows_;
  TerminalModel last_row_;
};

struct ScreensCase {
  const char* name;
  WindowSize window;
  int ambiguous_width;
};

// A second each 60 ticks from 23:59:00, so that the clock line, the
// twinkling star and the date all change.
ClockFields from_a_minute_to_midnight(std::uint64_t tick) {
  const auto second = static_cast<int>(tick / 60);
  return ClockFields{.year = 1995,
                     .month = 12,
                     .day = static_cast<std::uint16_t>(30 + second / 60 / 60 % 2),
                     .weekday = 7,
                     .hour = static_cast<std::uint16_t>(23 + second / 3600),
                     .minute = static_cast<std::uint16_t>((59 + second / 60) % 60),
                     .second = static_cast<std::uint16_t>(second % 60)};
}

// The scene on the fake platform in a case's window, the clock running from
// a minute to midnight, and a terminal of that window.
struct SceneInAWindow {
  explicit SceneInAWindow(const ScreensCase& c) : terminal(c.window.rows, c.window.cols, c.ambiguous_width) {
    platform.set_ambiguous_width(c.ambiguous_width);
    platform.place_in(c.window);
    platform.clock = from_a_minute_to_midnight;
  }
  // What was sent since the last call, which the terminal is fed.
  std::string_view feed() {
    const std::string_view sent = std::string_view(platform.sent()).substr(fed);
    fed = platform.sent().size();
    terminal.write(sent);
    return sent;
  }

  FakePlatform platform;
  TerminalModel terminal;
  std::size_t fed = 0;
};

class TerminalScreens : public ::testing::TestWithParam<ScreensCase> {};

TEST_P(TerminalScreens, ShowTheRecordAtEveryTicksEnd) {
  const ScreensCase& c = GetParam();
  SceneInAWindow shown(c);
  FakePlatform& platform = shown.platform;
  WindowSize window = c.window;
  // Another program's leavings on the screen.
  const auto scribble = [&] { shown.terminal.write("\x1b[2;3Hscribbled over\x1b[9;40H######"); };
  // What the world does to the terminal at some ticks.
  const std::vector<std::pair<std::uint64_t, std::function<void()>>> events = {
      {700,
       [&] {  // wiped by another program, then repainted, as after a resize
         scribble();
         platform.repaint();
       }},
      {1900,
       [&] {  // resized both ways
         window = {window.rows + 3, window.cols + 7};
         platform.place_in(window);
         platform.repaint();
         shown.terminal = TerminalModel(window.rows, window.cols, c.ambiguous_width);
       }},
      {2600,
       [&] {
         window = c.window;
         platform.place_in(window);
         platform.repaint();
         shown.terminal = TerminalModel(window.rows, window.cols, c.ambiguous_width);
       }},
      {5000,
       [&] {  // stopped and continued: the alternate screen is new again
         shown.terminal.clear();
         platform.repaint();
       }},
  };
  platform.set_command_tail("a command");
  platform.press_key(3300, 'x');
  platform.on_run = [&](FakePlatform&, const std::string&) {
    shown.feed();
    scribble();
  };
  std::size_t next_event = 0;
  auto expected = std::make_unique<ExpectedScreen>(window, c.ambiguous_width);
  platform.on_tick = [&](const FakePlatform& p) {
    shown.feed();
    if (expected->window().rows != window.rows || expected->window().cols != window.cols) {
      expected = std::make_unique<ExpectedScreen>(window, c.ambiguous_width);
    }
    ASSERT_EQ(shown.terminal.rows(), expected->rows(p)) << "before tick " << p.ticks();
    if (next_event < events.size() && events[next_event].first == p.ticks()) events[next_event++].second();
  };
  platform.stop_after(2 * kTicksPerPass);
  Scene scene(platform);
  EXPECT_THROW(scene.run(), FakePlatform::TickLimit);
  EXPECT_EQ(next_event, events.size());
  EXPECT_EQ(platform.commands_run().size(), 1u);
}

const ScreensCase kWindows[] = {
    {"Narrow", {25, 80}, 1},
    {"Wide", {25, 80}, 2},
    {"NarrowCentred", {40, 120}, 1},
    {"WideCentred", {40, 120}, 2},
    {"NarrowClipped", {8, 80}, 1},
    {"WideClipped", {8, 80}, 2},
    // The strips run past the edge, and into the last cell.
    {"NarrowClippedOnTheRight", {8, 60}, 1},
    {"WideClippedOnTheRight", {8, 60}, 2},
};

INSTANTIATE_TEST_SUITE_P(Windows, TerminalScreens, ::testing::ValuesIn(kWindows),
                         [](const auto& p) { return std::string(p.param.name); });

class OutsideWrites : public ::testing::TestWithParam<ScreensCase> {};

// Another program wipes the terminal and writes to it, around the picture
// and inside it, and shows the cursor, with nothing that tells rumo: within
// a pass every cell of the window is what the record holds again, those
// around the picture blank and the cursor hidden, and no clear went out.
TEST_P(OutsideWrites, AreGoneWithinAPass) {
  const ScreensCase& c = GetParam();
  SceneInAWindow shown(c);
  ExpectedScreen expected(c.window, c.ambiguous_width);
  constexpr std::uint64_t kWrittenAt = 500;
  std::uint64_t healed_at = 0;
  std::string since;
  shown.platform.on_tick = [&](const FakePlatform& p) {
    const std::string_view sent = shown.feed();
    if (p.ticks() == kWrittenAt) {
      shown.terminal.write("\x1b[2J\x1b[H\x1b[?25hGARBAGE-FROM-OUTSIDE\x1b[3;70HMORE-GARBAGE\x1b[" +
                           std::to_string(c.window.rows) + ";1HAT-THE-BOTTOM");
    }
    if (p.ticks() <= kWrittenAt || healed_at != 0) return;
    since += sent;
    if (shown.terminal.rows() == expected.rows(p)) healed_at = p.ticks();
  };
  shown.platform.stop_after(kWrittenAt + kTicksPerPass);
  Scene scene(shown.platform);
  EXPECT_THROW(scene.run(), FakePlatform::TickLimit);
  ASSERT_NE(healed_at, 0u) << ::testing::PrintToString(shown.terminal.rows());
  EXPECT_EQ(since.find(kClearScreen), std::string::npos);
  EXPECT_NE(since.find(kHideCursor), std::string::npos);
}

const ScreensCase kOutsideWriteWindows[] = {
    {"NarrowCentred", {40, 120}, 1},
    {"WideCentred", {40, 120}, 2},
    {"NarrowAsLaidOut", {25, 80}, 1},
    {"NarrowClippedOnTheRight", {8, 60}, 1},
};

INSTANTIATE_TEST_SUITE_P(Windows, OutsideWrites, ::testing::ValuesIn(kOutsideWriteWindows),
                         [](const auto& p) { return std::string(p.param.name); });

class FreshRepaints : public ::testing::TestWithParam<ScreensCase> {};

// Frame by frame, in windows whose right edge cuts the figure's double-byte
// characters at odd and at even columns.
TEST_P(FreshRepaints, ShowWhatTheTerminalShowsAtEveryTicksEnd) {
  const ScreensCase& c = GetParam();
  SceneInAWindow shown(c);
  shown.platform.on_tick = [&](const FakePlatform& p) {
    shown.feed();
    TerminalModel repainted(c.window.rows, c.window.cols, c.ambiguous_width);
    repainted.write(shown.platform.repainted());
    ASSERT_TRUE(shown.terminal.same_cells(repainted)) << "before tick " << p.ticks() << ":\n"
                                                      << ::testing::PrintToString(shown.terminal.rows()) << "\n"
                                                      << ::testing::PrintToString(repainted.rows());
  };
  shown.platform.stop_after(2 * kTicksPerPass);
  Scene scene(shown.platform);
  EXPECT_THROW(scene.run(), FakePlatform::TickLimit);
}

const ScreensCase kRepaintWidths[] = {
    {"Narrow40", {25, 40}, 1},
    {"Wide40", {25, 40}, 2},
    {"Narrow41", {25, 41}, 1},
    {"Wide41", {25, 41}, 2},
    {"Narrow79", {25, 79}, 1},
    {"Wide79", {25, 79}, 2},
    {"Narrow80", {25, 80}, 1},
    {"Wide80", {25, 80}, 2},
};

INSTANTIATE_TEST_SUITE_P(Windows, FreshRepaints, ::testing::ValuesIn(kRepaintWidths),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
