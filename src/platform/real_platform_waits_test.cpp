// The real platform's waits over pipes and a pseudo-terminal, with the
// scripted clock: nothing sleeps, and every moment is exact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/fakes/scripted_clock.h"
#include "platform/fakes/terminal_model.h"
#include "platform/real_platform.h"
#include "platform/screen/escape_sequences.h"

namespace rumo {
namespace {

constexpr std::int64_t kPeriod = kNsPerSecond / 60;

// The rows of a terminal of 25 x 80 fed with `bytes`.
std::vector<std::string> screen_of(std::string_view bytes) {
  TerminalModel terminal(25, 80);
  terminal.write(bytes);
  return terminal.rows();
}

std::string read_available(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  return bytes;
}

// A window of 25 x 80 on a pseudo-terminal, read at its master's end
// without waiting, and a keyboard on a pipe.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0 || pipe(keyboard_) != 0) {
      throw std::runtime_error("openpty");
    }
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PseudoTerminal() {
    for (int fd : {master_, slave_, keyboard_[0], keyboard_[1]}) close(fd);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // What the platform starts with to draw on `screen`, at 60 ticks a second
  // in UTF-8: its keys from the pipe, or with `keys_from_terminal` from the
  // terminal itself.
  StartUp start_up(ScreenDevice screen, bool keys_from_terminal = false) const {
    StartUp start;
    start.ticks_per_second = 60;
    start.codeset = "UTF-8";
    start.ambiguous_width = 1;
    start.screen = screen;
    start.keyboard_fd = keys_from_terminal ? slave_ : keyboard_[0];
    start.stdout_fd = screen.fd;
    return start;
  }
  void resize(int rows, int cols) const {
    winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ");
  }
  void type(std::string_view bytes) const {
    if (write(keyboard_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write");
    }
  }
  // What the terminal has been sent since the last read.
  std::string sent() const { return read_available(master_); }
  int master() const { return master_; }
  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  int keyboard_[2] = {-1, -1};
};

// The platform with its keyboard and its screen on pipes, not terminals.
class PipedPlatform {
 public:
  explicit PipedPlatform(WallTime wall = ScriptedClock::kDefaultWall) : clock(wall) {
    if (pipe(keyboard_) != 0 || pipe(screen_) != 0) throw std::runtime_error("pipe");
    fcntl(screen_[0], F_SETFL, O_NONBLOCK);
    StartUp start;
    start.ticks_per_second = 60;
    start.codeset = "UTF-8";
    start.screen = {screen_[1], false, false};
    start.keyboard_fd = keyboard_[0];
    start.stdout_fd = screen_[1];
    platform.emplace(start, clock, std::span<const SjisText>());
  }
  ~PipedPlatform() {
    platform.reset();
    for (int fd : {keyboard_[0], keyboard_[1], screen_[0], screen_[1]}) close(fd);
  }

  void type(std::string_view bytes) {
    if (write(keyboard_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("write");
  }
  std::string screen_bytes() { return read_available(screen_[0]); }
  // One tick's worth of the platform: the pacing step, then every key it finds.
  std::vector<std::uint16_t> tick() {
    platform->pace_tick();
    std::vector<std::uint16_t> keys;
    while (platform->poll_key()) keys.push_back(platform->last_key());
    return keys;
  }

  ScriptedClock clock;
  std::optional<RealPlatform> platform;

 private:
  int keyboard_[2];
  int screen_[2];
};

struct EscapeCase {
  const char* name;
  std::int64_t rest_after;  // when the rest of the sequence comes after ESC
  std::vector<std::uint16_t> keys;
};

class EscapeWindow : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeWindow, TheRestOfASequenceCountsWithinTenMillisecondsOfTheEscape) {
  PipedPlatform p;
  const std::int64_t start = p.clock.monotonic_ns();
  p.type("\x1b");
  p.clock.at(start + GetParam().rest_after, [&] { p.type("[A"); });
  std::vector<std::uint16_t> keys;
  // Drawing that changes the screen keeps the ticks on their grid, past the
  // rest of the sequence.
  for (char frame : {'1', '2', '3', '4', '5'}) {
    p.platform->bios_write({&frame, 1});
    for (std::uint16_t key : p.tick()) keys.push_back(key);
  }
  ASSERT_GE(p.clock.monotonic_ns(), start + GetParam().rest_after);
  EXPECT_EQ(keys, GetParam().keys);
}

const EscapeCase kEscapeArrivals[] = {
    {"CursorKeySplitOnTheWay", 5 * kNsPerMs, {kEscapeKey}},
    {"EscapeAloneThenTwoKeys", 15 * kNsPerMs, {kEscapeKey, '[', 'A'}},
};

INSTANTIATE_TEST_SUITE_P(Arrivals, EscapeWindow, ::testing::ValuesIn(kEscapeArrivals),
                         [](const auto& p) { return std::string(p.param.name); });

// A tick that changed the screen waits for its turn to send it, watching
// the keys: one typed meanwhile ends the wait at once, and is the next
// tick's.
TEST(Waits, AKeyEndsTheTicksWaitAtOnce) {
  PipedPlatform p;
  const std::int64_t start = p.clock.monotonic_ns();
  for (const char* frame : {"a", "b"}) {
    p.platform->bios_write(frame);
    EXPECT_TRUE(p.tick().empty());
  }
  ASSERT_EQ(p.clock.monotonic_ns(), start);
  p.platform->bios_write("c");
  p.clock.at(start + 3 * kNsPerMs, [&] { p.type("x"); });
  EXPECT_EQ(p.tick(), std::vector<std::uint16_t>{'x'});
  EXPECT_EQ(p.clock.monotonic_ns(), start + 3 * kNsPerMs);
}

struct RunAheadCase {
  const char* name;
  bool twinkle;  // every tick writes the same star form again
  WallTime wall;
};

class RunAhead : public ::testing::TestWithParam<RunAheadCase> {};

// Ticks that change nothing on the screen cost no sleep: they begin at once,
// up to kRunAheadNs before their turn, and each reads the clock as of its
// turn, so that it draws what it would have drawn on time.
TEST_P(RunAhead, TicksThatChangeNothingBeginAtOnceAndReadTheClockAsOfTheirTurn) {
  const RunAheadCase& c = GetParam();
  PipedPlatform p(c.wall);
  const std::int64_t start = p.clock.monotonic_ns();
  const int at_once = static_cast<int>(kRunAheadNs / kPeriod) + 1;
  const int ticks = at_once + 100;
  int begun_later = 0;
  std::int64_t last_begin = start;
  for (int i = 0; i < ticks; ++i) {
    p.tick();
    const std::int64_t begun = p.clock.monotonic_ns();
    const std::int64_t due = start + i * kPeriod;
    EXPECT_LE(begun, due) << "tick " << i;
    EXPECT_LE(due - begun, kRunAheadNs) << "tick " << i;
    if (begun != last_begin) ++begun_later;
    last_begin = begun;
    ClockFields read;
    p.platform->get_time(read);
    const time_t second = WallTime::normalized(c.wall.seconds, c.wall.ns + (due - start)).seconds;
    tm on_time{};
    localtime_r(&second, &on_time);
    EXPECT_EQ(read.second, on_time.tm_sec) << "tick " << i;
    if (c.twinkle) {
      p.platform->bios_locate(2, 44);
      p.platform->bios_write("\x81\x96");
    }
  }
  EXPECT_EQ(begun_later, ticks - at_once);
}

const RunAheadCase kRunAheadTicks[] = {
    {"NothingDrawn", false, ScriptedClock::kDefaultWall},
    // The first form changes the screen; the forms after it do not.
    {"TwinkleRewrites", true, ScriptedClock::kDefaultWall},
    // 1969-12-31 23:59:59.25, whose second is a negative count.
    {"WallClockBefore1970", false, {-1, 250'000'000}},
};

INSTANTIATE_TEST_SUITE_P(Ticks, RunAhead, ::testing::ValuesIn(kRunAheadTicks),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Waits, WhatChangesTheScreenGoesOutWhenItsTickWasDueNotEarlier) {
  PipedPlatform p;
  const std::int64_t start = p.clock.monotonic_ns();
  for (int i = 0; i <= 10; ++i) p.tick();  // idle, all begun at once
  ASSERT_EQ(p.clock.monotonic_ns(), start);
  p.screen_bytes();
  p.platform->bios_write("frame");
  const std::int64_t due_10 = start + 10 * kPeriod;
  std::string just_before;
  p.clock.at(due_10 - 1, [&] { just_before = p.screen_bytes(); });
  p.tick();
  EXPECT_EQ(just_before, "");
  EXPECT_EQ(p.screen_bytes(), "frame");
  // The tick after it begins at once.
  EXPECT_EQ(p.clock.monotonic_ns(), due_10);
}

// The clock line's time: the hour and the minute in two digits each.
std::string hour_and_minute(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

// Those of a moment of the wall clock, in local time.
std::string local_hour_and_minute(std::int64_t seconds) {
  const auto second = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&second, &local);
  return hour_and_minute(local.tm_hour, local.tm_min);
}

// What a tick draws of the clock line, as the scene does it: the time read
// afresh, drawn at row 1 when it is not what was drawn last.
void draw_clock_line(Platform& platform, std::string& drawn) {
  ClockFields now;
  platform.get_date(now);
  platform.get_time(now);
  const std::string text = hour_and_minute(now.hour, now.minute);
  if (drawn == text) return;
  drawn = text;
  platform.bios_locate(1, 1);
  platform.bios_write(drawn);
}

// A key read during an idle stretch, whose ticks begin ahead of their turns,
// is acted on at once: the clock read after it (where the star is drawn
// with the scene rebuilt after the command) is the clock of now.
TEST(FramesOfNow, AKeyDuringAnIdleStretchIsActedOnWithTheClockOfNow) {
  // 10:07:00 UTC; the key comes at 10:07:01.3, and a tick then reads 1.
  PipedPlatform p({ScriptedClock::kDefaultWall.seconds - 30, 0});
  const std::int64_t start = p.clock.monotonic_ns();
  p.clock.at(start + 1300 * kNsPerMs, [&] { p.type("x"); });
  std::vector<std::uint16_t> keys;
  for (int tick = 0; tick < 2000 && keys.empty(); ++tick) keys = p.tick();
  ASSERT_EQ(keys, (std::vector<std::uint16_t>{'x'}));
  ASSERT_EQ(p.clock.monotonic_ns(), start + 1300 * kNsPerMs);
  ClockFields now;
  p.platform->get_time(now);
  EXPECT_EQ(now.second, 1);
}

struct StepCase {
  const char* name;
  std::int64_t by_ns;
};

class WallClockSteps : public ::testing::TestWithParam<StepCase> {};

// The wall clock steps during an idle stretch: set an hour on, or moved on
// by minutes by a resume from suspend, while the monotonic clock the waits
// sleep on stood still. The next frame that goes out shows the new time,
// within a period of the step.
TEST_P(WallClockSteps, TheNextFrameShowsTheNewTimeWithinAPeriod) {
  PipedPlatform p;
  const std::int64_t start = p.clock.monotonic_ns();
  const std::int64_t step_at = start + 3 * kNsPerSecond + kPeriod / 3;
  p.clock.step_wall(step_at, GetParam().by_ns);
  const WallTime wall = p.clock.wall_time();
  const std::string before = local_hour_and_minute(wall.seconds);
  const std::string after =
      local_hour_and_minute(WallTime::normalized(wall.seconds, wall.ns + 4 * kNsPerSecond + GetParam().by_ns).seconds);
  ASSERT_NE(before, after);
  std::string drawn;
  bool showed_before = false;
  for (int tick = 0; tick < 2000; ++tick) {
    p.tick();
    const std::string sent = p.screen_bytes();
    if (!sent.empty() && p.clock.monotonic_ns() >= step_at) {
      EXPECT_TRUE(showed_before);
      EXPECT_NE(sent.find(after), std::string::npos) << ::testing::PrintToString(sent);
      EXPECT_LE(p.clock.monotonic_ns(), step_at + kPeriod);
      return;
    }
    showed_before |= sent.find(before) != std::string::npos;
    draw_clock_line(*p.platform, drawn);
  }
  ADD_FAILURE() << "nothing went out after the step";
}

const StepCase kWallClockSteps[] = {
    {"AnHourSet", 3600 * kNsPerSecond},
    {"MinutesOfASuspend", 7 * 60 * kNsPerSecond},
};

INSTANTIATE_TEST_SUITE_P(Steps, WallClockSteps, ::testing::ValuesIn(kWallClockSteps),
                         [](const auto& p) { return std::string(p.param.name); });

// A window of one row shows only the clock line; what the ticks draw below
// it still goes out on their turns, so that a larger window shows it as it
// is at once, and what follows goes out at its turns.
TEST(FramesOfNow, AWindowEnlargedShowsThePictureOfNowAndGoesOn) {
  const PseudoTerminal terminal;
  terminal.resize(1, 80);
  struct Frame {
    std::int64_t at;
    std::string bytes;
  };
  std::vector<Frame> frames;
  std::int64_t start = 0;
  std::int64_t resized_at = 0;
  {
    ScriptedClock clock;
    start = clock.monotonic_ns();
    resized_at = start + 5 * kNsPerSecond + kPeriod / 3;
    clock.at(resized_at, [&] {
      terminal.resize(25, 80);
      raise(SIGWINCH);
    });
    RealPlatform platform(terminal.start_up({terminal.slave(), true, false}), clock, {});
    for (int tick = 0; tick < 2000 && clock.monotonic_ns() < resized_at + 25 * kPeriod; ++tick) {
      platform.pace_tick();
      frames.push_back({clock.monotonic_ns(), terminal.sent()});
      // Each tick's number where the one row does not reach.
      platform.bios_locate(7, 36);
      platform.bios_write(std::to_string(tick));
    }
    ASSERT_GE(clock.monotonic_ns(), resized_at + 25 * kPeriod) << "the ticks stopped moving the clock on";
  }
  const auto repaint = std::find_if(frames.begin(), frames.end(), [](const Frame& f) {
    return f.bytes.find(kClearScreen) != std::string::npos && f.bytes.find(kAlternateScreenOn) == std::string::npos;
  });
  ASSERT_NE(repaint, frames.end());
  EXPECT_LE(repaint->at, resized_at + kPeriod);
  TerminalModel shown(25, 80);
  shown.write(repaint->bytes.substr(repaint->bytes.rfind(kClearScreen)));
  const int due_now = static_cast<int>((resized_at - start) / kPeriod);
  const int drawn = std::atoi(shown.row(7).substr(35).c_str());
  EXPECT_GE(drawn, due_now - 1) << shown.row(7);
  EXPECT_LE(drawn, due_now + 1) << shown.row(7);
  // Then the ticks' frames at their turns, each with the next number, the
  // first of them due as the picture was drawn again.
  int frame_count = 0;
  for (auto frame = repaint + 1; frame != frames.end() && frame_count < 20; ++frame) {
    if (frame->bytes.empty()) continue;
    EXPECT_EQ(frame->at, repaint->at + frame_count * kPeriod) << "frame " << frame_count;
    shown.write(frame->bytes);
    ++frame_count;
    EXPECT_EQ(std::atoi(shown.row(7).substr(35).c_str()), drawn + frame_count) << shown.row(7);
  }
  EXPECT_EQ(frame_count, 20);
}

// The platform on a pseudo-terminal of its own; nothing of the test
// process's terminal is touched.
TEST(Waits, AContinueAfterAStopNeverSeenTakesTheTerminalAgain) {
  const PseudoTerminal terminal;
  termios cooked{};
  tcgetattr(terminal.slave(), &cooked);
  {
    ScriptedClock clock;
    RealPlatform platform(terminal.start_up({terminal.slave(), true, false}, true), clock, {});
    platform.bios_set_cursor_mode(kAnimationCursorMode);
    platform.bios_locate(3, 4);
    platform.bios_write("ab");
    platform.pace_tick();
    terminal.sent();
    // What a shell does to a terminal while the program it ran is stopped.
    tcsetattr(terminal.slave(), TCSANOW, &cooked);
    raise(SIGCONT);
    // The next sleep lets it in: the one before the second frame goes out.
    for (const char* frame : {"c", "d"}) {
      platform.bios_locate(5, 1);
      platform.bios_write(frame);
      platform.pace_tick();
    }
    termios now{};
    tcgetattr(terminal.slave(), &now);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
    // Taken again, on the alternate screen, and the picture drawn again.
    const std::string sent = terminal.sent();
    const std::size_t taken_again = sent.find(kAlternateScreenOn);
    ASSERT_NE(taken_again, std::string::npos) << ::testing::PrintToString(sent);
    const std::vector<std::string> screen = screen_of(sent.substr(taken_again));
    EXPECT_EQ(screen[2], "   ab");
    EXPECT_EQ(screen[4], "d");
  }
}

// The width probe's answers, awaited on the keyboard's own terminal, count
// however a resize comes among them, and the resize is acted on once they
// are in: "■", measured two columns wide, goes without the blank a terminal
// that gives it one column needs, in the middle of the new window.
TEST(Waits, TheProbesAnswersCountThroughAResizeAndTheResizeIsActedOnAfter) {
  const PseudoTerminal terminal;
  StartUp start = terminal.start_up({terminal.slave(), true, false}, true);
  start.ambiguous_width = 0;
  ScriptedClock clock;
  const std::int64_t at = clock.monotonic_ns() + 50 * kNsPerMs;
  clock.at(at, [&] {
    terminal.resize(40, 120);
    raise(SIGWINCH);
  });
  clock.at(at + kNsPerMs, [&] { ASSERT_EQ(write(terminal.master(), "\x1b[2;3R", 6), 6); });
  const SjisText probed[] = {"\x81\xa1"};
  std::string sent;
  {
    RealPlatform platform(start, clock, probed);
    EXPECT_EQ(clock.monotonic_ns(), at + kNsPerMs);
    platform.bios_locate(7, 40);
    platform.bios_write(probed[0]);
    platform.pace_tick();
    sent = terminal.sent();
  }
  ASSERT_NE(sent.find("\x1b[6n"), std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_TRUE(sent.ends_with("\x1b[14;60H\xE2\x96\xA0")) << ::testing::PrintToString(sent);
}

// rumo -m on its way out, its keys from its own terminal, which sent more
// reports of the pointer, and a key, before it took in their end: all is
// taken out, up to the answer to the cursor request sent right behind that
// end, or, where none comes, until the way out's deadline for its waits.
// Without -m nothing is asked, taken or waited for.
struct PointerEndCase {
  const char* name;
  bool mouse;
  std::int64_t answered_after_ns;  // kNoDeadline: never
  std::int64_t way_out_waits_ns;
};

class PointerEndOnTheWayOut : public ::testing::TestWithParam<PointerEndCase> {};

TEST_P(PointerEndOnTheWayOut, TakesOutWhatCameBeforeTheAnswer) {
  const PointerEndCase& c = GetParam();
  const PseudoTerminal terminal;
  StartUp start = terminal.start_up({terminal.slave(), true, false}, true);
  start.mouse = c.mouse;
  const std::string later = "\x1b[<35;41;12Mx\x1b[<35;41;13M";
  const std::string answer = "\x1b[12;40R";
  ScriptedClock clock;
  std::int64_t began = 0;
  {
    RealPlatform platform(start, clock, {});
    platform.pace_tick();
    terminal.sent();
    ASSERT_EQ(write(terminal.master(), later.data(), later.size()), static_cast<ssize_t>(later.size()));
    began = clock.monotonic_ns();
    if (c.answered_after_ns != kNoDeadline) {
      clock.at(began + c.answered_after_ns, [&] {
        ASSERT_EQ(write(terminal.master(), answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
      });
    }
  }
  EXPECT_EQ(clock.monotonic_ns() - began, c.way_out_waits_ns);
  int unread = -1;
  ASSERT_EQ(ioctl(terminal.slave(), FIONREAD, &unread), 0);
  EXPECT_EQ(unread, c.mouse ? 0 : static_cast<int>(later.size()));
  const std::string sent = terminal.sent();
  const std::string end = std::string(kPointerReportsOff) + std::string(kCursorReportRequest);
  // One request, right behind the end, before the user's screen.
  const std::size_t asked = sent.find(kCursorReportRequest);
  EXPECT_EQ(asked, c.mouse ? sent.find(end) + kPointerReportsOff.size() : std::string::npos)
      << ::testing::PrintToString(sent);
  EXPECT_EQ(sent.rfind(kCursorReportRequest), asked);
  if (c.mouse) {
    EXPECT_LT(asked, sent.find(kAlternateScreenOff)) << ::testing::PrintToString(sent);
  }
}

const PointerEndCase kPointerEnds[] = {
    {"AnsweringAfter50Ms", true, 50 * kNsPerMs, 50 * kNsPerMs},
    {"NeverAnswering", true, kNoDeadline, kWayOutNs - kGiveBackShareNs},
    {"WithoutTheOption", false, 50 * kNsPerMs, 0},
};

INSTANTIATE_TEST_SUITE_P(Terminals, PointerEndOnTheWayOut, ::testing::ValuesIn(kPointerEnds),
                         [](const auto& p) { return std::string(p.param.name); });

// The window resized while the picture shows, and SIGWINCH: the picture is
// drawn again in the middle of the new window, cell for cell.
TEST(Waits, AResizeDrawsThePictureAgainAtItsNewPlace) {
  const PseudoTerminal terminal;
  const struct {
    int row, col;
    SjisText text;
    std::string shown;  // on a terminal that gives "■" one column
  } drawn[] = {
      {1, 1, "1995/4/7", "1995/4/7"},
      {7, 40, "\x81\xa1", "\xE2\x96\xA0 "},
      {11, 17, "~  ~", "~  ~"},
  };
  std::string sent;
  {
    ScriptedClock clock;
    RealPlatform platform(terminal.start_up({terminal.slave(), true, false}), clock, {});
    for (const auto& d : drawn) {
      platform.bios_locate(d.row, d.col);
      platform.bios_write(d.text);
    }
    platform.pace_tick();
    terminal.sent();
    terminal.resize(40, 120);
    raise(SIGWINCH);
    // Let in at the next sleep: the one before the second frame goes out.
    for (const char* frame : {"a", "b"}) {
      platform.bios_locate(3, 1);
      platform.bios_write(frame);
      platform.pace_tick();
    }
    sent = terminal.sent();
  }
  ASSERT_NE(sent.find(kClearScreen), std::string::npos) << ::testing::PrintToString(sent);
  TerminalModel shown(40, 120), expected(40, 120);
  shown.write(sent.substr(sent.rfind(kClearScreen)));
  for (const auto& d : drawn) {
    expected.write("\x1b[" + std::to_string(d.row + 7) + ";" + std::to_string(d.col + 20) + "H" + d.shown);
  }
  expected.write("\x1b[10;21Hb");
  for (int row = 1; row <= 40; ++row) {
    for (int col = 1; col <= 120; ++col) {
      ASSERT_EQ(shown.cell(row, col), expected.cell(row, col)) << "row " << row << ", column " << col;
    }
  }
}

// The scripted clock, which at each of its next looks for a wait's
// allowance plays the world, one event a look: a SIGWINCH comes, say, and
// the terminal reads what it holds.
class ClockWithEvents final : public Clock {
 public:
  std::int64_t monotonic_ns() override { return clock_.monotonic_ns(); }
  WallTime wall_time() override { return clock_.wall_time(); }
  std::int64_t sleep_allowance_ns(std::int64_t deadline_ns) override {
    if (!events_.empty()) {
      const std::function<void()> event = std::move(events_.front());
      events_.pop_front();
      event();
    }
    return clock_.sleep_allowance_ns(deadline_ns);
  }
  bool reached(std::int64_t deadline_ns) override { return clock_.reached(deadline_ns); }
  std::deque<std::function<void()>> events_;

 private:
  ScriptedClock clock_;
};

// A screen terminal of the platform's own, which the test fills so that it
// takes no more.
class FullTerminal {
 public:
  FullTerminal() : own_(open(ptsname(terminal_.master()), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (own_ < 0) throw std::runtime_error("open");
  }
  // Owned by the platform, which closes it.
  ScreenDevice device() const { return {own_, true, true}; }
  const PseudoTerminal& terminal() const { return terminal_; }
  // What the terminal held is read, and it is filled up again.
  void fill() const {
    while (write(own_, ".", 1) > 0) {
    }
    terminal_.sent();
    while (write(own_, ".", 1) > 0) {
    }
  }

 private:
  PseudoTerminal terminal_;
  int own_;
};

// A frame drawn while the terminal takes no more, and a key typed: the
// tick's send waits for room, and looks at the key, while the clock plays
// its events.
class SendWaitingForRoom : public ::testing::Test {
 protected:
  SendWaitingForRoom() {
    platform_.emplace(terminal().start_up(full_.device()), clock_, std::span<const SjisText>());
    platform_->enable_break_checking();
    platform_->pace_tick();
    terminal().sent();
    full_.fill();
    platform_->bios_locate(3, 4);
    platform_->bios_write("frame");
    terminal().type("k");
  }
  const PseudoTerminal& terminal() const { return full_.terminal(); }
  // What the terminal holds is read, and it has room again.
  void read_terminal() { stream_ += terminal().sent(); }
  // The tick, then the key; what the terminal was sent.
  std::string tick_and_key() {
    platform_->pace_tick();
    read_terminal();
    EXPECT_TRUE(platform_->poll_key());
    EXPECT_EQ(platform_->last_key(), 'k');
    return stream_;
  }

  const FullTerminal full_;
  ClockWithEvents clock_;
  std::optional<RealPlatform> platform_;
  std::string stream_;
};

// A resize comes as the send looks at the key, and the terminal reads: the
// send goes on to its end, and the picture is drawn again after it.
TEST_F(SendWaitingForRoom, AResizeSeenAsItWaitsIsActedOnAfterTheSend) {
  clock_.events_.push_back([&] {
    raise(SIGWINCH);
    read_terminal();
  });
  const std::string stream = tick_and_key();
  // The drawing once, then the picture again.
  const std::size_t repaint = stream.find(kClearScreen);
  ASSERT_NE(repaint, std::string::npos) << ::testing::PrintToString(stream);
  EXPECT_EQ(stream.find("frame"), stream.rfind("frame", repaint)) << ::testing::PrintToString(stream);
  EXPECT_EQ(screen_of(stream.substr(repaint))[2], "   frame");
}

// Each look at the key lets a resize in, the terminal reading again only at
// the third: the resizes are acted on after the send, in one repaint.
TEST_F(SendWaitingForRoom, ResizesSeenAsItLooksAtTheKeyMakeOneRepaintAfterIt) {
  clock_.events_ = {[] { raise(SIGWINCH); },
                    [] { raise(SIGWINCH); },
                    [&] {
                      raise(SIGWINCH);
                      read_terminal();
                    }};
  const std::string stream = tick_and_key();
  const std::size_t repaint = stream.find(kClearScreen, stream.find("frame"));
  ASSERT_NE(repaint, std::string::npos) << ::testing::PrintToString(stream);
  EXPECT_EQ(stream.find(kClearScreen, repaint + 1), std::string::npos) << ::testing::PrintToString(stream);
}

}  // namespace
}  // namespace rumo
