#include "platform/keys/key_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fakes/scripted_clock.h"
#include "platform/keys/key_parser.h"

namespace rumo {
namespace {

// Keys through a pipe, on the scripted clock.
class PipedKeys : public ::testing::Test {
 protected:
  explicit PipedKeys(Codeset codeset = Codeset::kUtf8, bool pointer_reports = false)
      : input_{fds_[0], codeset, waiter_, clock_, pointer_reports} {}
  ~PipedKeys() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void type(std::string_view bytes) {
    if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("write");
  }
  KeyInput::Key next() {
    input_.wait_once(clock_.monotonic_ns());
    return input_.poll(true);
  }
  // What the pipe still holds, read now.
  std::string unread() {
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    char bytes[64];
    const ssize_t n = read(fds_[0], bytes, sizeof bytes);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : "";
  }

  static std::array<int, 2> opened_pipe() {
    std::array<int, 2> fds{};
    if (pipe(fds.data()) != 0) throw std::runtime_error("pipe");
    return fds;
  }
  static sigset_t current_mask() {
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    return mask;
  }

  // Declaration order matters: input_ is built from the pipe, the clock and the waiter, so it must
  // come last.
  std::array<int, 2> fds_ = opened_pipe();
  ScriptedClock clock_;
  Waiter waiter_{clock_, current_mask()};
  KeyInput input_;
};

struct TypedAheadCase {
  const char* name;
  Codeset codeset;
  std::string typed;  // in one write
  std::vector<std::uint16_t> first_key;
  std::string left;  // in the pipe after the first key
  bool pointer_reports = false;
};

class TypedAhead : public PipedKeys, public ::testing::WithParamInterface<TypedAheadCase> {
 protected:
  TypedAhead() : PipedKeys(GetParam().codeset, GetParam().pointer_reports) {}
};

// A key takes only its own bytes from the input; what was typed after it
// stays there for whoever reads next. The byte that shows where a key ends
// is read, and is the next key.
TEST_P(TypedAhead, AKeyTakesOnlyItsOwnBytes) {
  const TypedAheadCase& c = GetParam();
  type(c.typed);
  const KeyInput::Key key = next();
  ASSERT_EQ(key.kind, KeyInput::Key::Kind::kKey);
  EXPECT_EQ(std::vector<std::uint16_t>{key.code}, c.first_key);
  EXPECT_EQ(unread(), c.left);
}

const TypedAheadCase kTypedAhead[] = {
    {"Letters", Codeset::kUtf8, "xsecret\r", {'x'}, "secret\r"},
    {"ACursorKey", Codeset::kUtf8, "\x1b[Ax", {kEscapeKey}, "x"},
    {"AUtf8Character", Codeset::kUtf8, "\xC3\xA9x", {0xE9}, "x"},
    {"AShiftJisCharacter", Codeset::kShiftJis, "\x82\xA0x", {0x82A0}, "x"},
    {"EscapeThenALetter", Codeset::kUtf8, "\x1bxy", {kEscapeKey}, "y"},
    {"ASequenceCutShort", Codeset::kUtf8, "\x1b[1\ryz", {kEscapeKey}, "yz"},
    {"APointerReport", Codeset::kUtf8, "\x1b[<35;7;2M\x1b[<35;8;2M", {kPointerKey}, "\x1b[<35;8;2M", true},
};

INSTANTIATE_TEST_SUITE_P(Keys, TypedAhead, ::testing::ValuesIn(kTypedAhead),
                         [](const auto& p) { return std::string(p.param.name); });

// The x was read to show that the escape stood alone. It must come from the pending bytes, as the
// pipe is empty by then.
TEST_F(PipedKeys, WhatWasReadBeyondAKeyIsTheNextKeyWithoutAnotherRead) {
  type("\x1bx");
  EXPECT_EQ(next().code, kEscapeKey);
  EXPECT_EQ(input_.poll(true).code, 'x');
  EXPECT_EQ(input_.poll(true).kind, KeyInput::Key::Kind::kNone);
}

constexpr std::string_view kShiftF3 = "\x1b[1;2R";  // the form of an answer from row 1

// Two reports are expected and one comes, so one is still outstanding when the second is typed. By
// then the second of grace is over: the same bytes that gave column 2 now give the escape key, and
// the expectation is dropped.
TEST_F(PipedKeys, AnswersAreTakenUntilASecondAfterTheirDeadlineAndKeysOfTheirFormAreKeysAfter) {
  const std::int64_t due = clock_.monotonic_ns() + 200 * kNsPerMs;
  input_.expect_cursor_reports(2, due);
  type(kShiftF3);
  EXPECT_EQ(next().kind, KeyInput::Key::Kind::kNone);
  EXPECT_EQ(input_.answers(), std::vector<int>{2});
  clock_.at(due + kLateAnswerNs, [] {});
  input_.wait_once(due + kLateAnswerNs);
  type(kShiftF3);
  const KeyInput::Key key = next();
  EXPECT_EQ(key.kind, KeyInput::Key::Kind::kKey);
  EXPECT_EQ(key.code, kEscapeKey);
  EXPECT_EQ(input_.outstanding_reports(), 0u);
}

// What a send that waits for room reads: one byte, answers awaited or not.
TEST_F(PipedKeys, AOneByteLookFindsACtrlCAndLeavesTheRestInTheInput) {
  input_.expect_cursor_reports(1, clock_.monotonic_ns() + 200 * kNsPerMs);
  EXPECT_FALSE(input_.break_pending());
  type(
      "\x03"
      "b");
  input_.wait_once(clock_.monotonic_ns(), Reading::kOneByte);
  EXPECT_TRUE(input_.break_pending());
  EXPECT_TRUE(input_.holds_key());
  EXPECT_EQ(unread(), "b");
}

// Answers stop being awaited when their time is over, whether anything was
// read meanwhile or not: from then on a key takes only its own bytes.
TEST_F(PipedKeys, AnswersAreAwaitedUntilTheirLateTimeByTheClockAlone) {
  const std::int64_t due = clock_.monotonic_ns() + 200 * kNsPerMs;
  input_.expect_cursor_reports(21, due);
  waiter_.wait_for(kNoDescriptor, 0, due + kLateAnswerNs);
  type("ab\r");
  EXPECT_EQ(next().code, 'a');
  EXPECT_EQ(input_.outstanding_reports(), 0u);
  EXPECT_EQ(unread(), "b\r");
}

// Taking the answers out reads until the last has come, or until the
// deadline, and drops what was typed with them; what comes after stays.
TEST_F(PipedKeys, TakingTheAnswersOutStopsAtTheLast) {
  const std::int64_t start = clock_.monotonic_ns();
  input_.expect_cursor_reports(2, start + 200 * kNsPerMs);
  type("x\x1b[2;3R");
  clock_.at(start + 300 * kNsPerMs, [&] { type("\x1b[2;3R"); });
  clock_.at(start + 400 * kNsPerMs, [&] { type("y"); });
  EXPECT_EQ(input_.take_out_answers(start + kNsPerSecond), WaitResult::kReady);
  EXPECT_EQ(input_.answers(), (std::vector<int>{3, 3}));
  EXPECT_FALSE(input_.holds_key());
  EXPECT_EQ(clock_.monotonic_ns(), start + 300 * kNsPerMs);
  waiter_.wait_for(kNoDescriptor, 0, start + 400 * kNsPerMs);
  EXPECT_EQ(unread(), "y");
}

// Each piece within the rest wait of the one before: one key, however long
// it took in all.
TEST_F(PipedKeys, TheRestOfAKeyIsWaitedForFromItsLastByte) {
  const std::int64_t start = clock_.monotonic_ns();
  type("\x1b[");
  clock_.at(start + 6 * kNsPerMs, [&] { type("1"); });
  // At 12 ms this is past 10 ms from the start, but only 6 ms after the "1", whose arrival moved
  // the deadline to 16 ms.
  clock_.at(start + 12 * kNsPerMs, [&] { type("A"); });
  const KeyInput::Key key = next();
  EXPECT_EQ(key.kind, KeyInput::Key::Kind::kKey);
  EXPECT_EQ(key.code, kEscapeKey);
  // Nothing of it is left to be a key of its own.
  input_.wait_once(start + 30 * kNsPerMs);
  EXPECT_EQ(input_.poll(true).kind, KeyInput::Key::Kind::kNone);
}

// A key held since its first byte was read, as a send that waited for room
// holds it, is taken whole with what the input holds of it by then.
TEST_F(PipedKeys, AKeyHeldPastTheRestWaitTakesTheBytesThatCameMeanwhile) {
  const std::int64_t start = clock_.monotonic_ns();
  type("\x1b");
  ASSERT_EQ(input_.wait_once(start, Reading::kOneByte), WaitResult::kReady);
  ASSERT_TRUE(input_.holds_key());
  clock_.at(start + 15 * kNsPerMs, [&] { type("[A"); });
  waiter_.wait_for(kNoDescriptor, 0, start + 20 * kNsPerMs);
  const KeyInput::Key key = input_.poll(true);
  EXPECT_EQ(key.kind, KeyInput::Key::Kind::kKey);
  EXPECT_EQ(key.code, kEscapeKey);
  EXPECT_EQ(input_.poll(true).kind, KeyInput::Key::Kind::kNone);
}

// A report of the pointer, as rumo -m reads them, in pieces as a slow link
// brings it.
class PipedPointerReports : public PipedKeys, public ::testing::WithParamInterface<std::string> {
 protected:
  PipedPointerReports() : PipedKeys(Codeset::kUtf8, true) {}
};

TEST_P(PipedPointerReports, AReportInPiecesIsOneKey) {
  const std::string& report = GetParam();
  const std::int64_t start = clock_.monotonic_ns();
  type(report.substr(0, 4));
  clock_.at(start + 6 * kNsPerMs, [&] { type(report.substr(4)); });
  const KeyInput::Key key = next();
  EXPECT_EQ(key.kind, KeyInput::Key::Kind::kKey);
  EXPECT_EQ(key.code, kPointerKey);
  input_.wait_once(start + 30 * kNsPerMs);
  EXPECT_EQ(input_.poll(true).kind, KeyInput::Key::Kind::kNone);
}

INSTANTIATE_TEST_SUITE_P(Forms, PipedPointerReports, ::testing::Values("\x1b[<35;10;5M", "\x1b[M#*%"),
                         [](const auto& p) { return p.index == 0 ? std::string("Sgr") : std::string("Old"); });

// Both reports are read at once, as one is outstanding. The first gives column 3 and uses up the
// count; the second stays pending and is parsed as a key.
TEST_F(PipedKeys, NoMoreAnswersAreTakenThanWereAskedFor) {
  input_.expect_cursor_reports(1, clock_.monotonic_ns() + 200 * kNsPerMs);
  type("\x1b[2;3R");
  type(kShiftF3);
  const KeyInput::Key key = next();
  EXPECT_EQ(input_.answers(), std::vector<int>{3});
  EXPECT_EQ(key.kind, KeyInput::Key::Kind::kKey);
  EXPECT_EQ(key.code, kEscapeKey);
}

}  // namespace
}  // namespace rumo
