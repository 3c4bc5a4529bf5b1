// The runner that the process tests and the benchmarks start their children
// with: where it finds what it watches for, and the runs only the
// benchmarks make otherwise.
#include "child_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "pty_child.h"

namespace rumo::testing {
namespace {

TEST(PatternWatch, FindsEachOccurrenceWhereverTheReadsSplitIt) {
  PatternWatch watch("\x1b[6n");
  watch.feed("ab\x1b", 0, 1.0);
  watch.feed("[6n\x1b[6", 3, 2.0);
  watch.feed("n\x1b[6n", 9, 3.0);
  ASSERT_EQ(watch.hits().size(), 3u);
  EXPECT_EQ(watch.hits()[0].offset, 2u);
  EXPECT_EQ(watch.hits()[0].time, 2.0);
  EXPECT_EQ(watch.hits()[1].offset, 6u);
  EXPECT_EQ(watch.hits()[1].time, 3.0);
  EXPECT_EQ(watch.hits()[2].offset, 10u);
  EXPECT_EQ(watch.first_from(7), &watch.hits()[2]);
  EXPECT_EQ(watch.first_from(11), nullptr);
}

TEST(ChildSession, RunsIntoAPipeWithNoTerminalInTheEnvironmentItWasGiven) {
  // In this program's environment, under names nothing else reads.
  setenv("RUMO_KEPT", "kept", 1);
  setenv("RUMO_DROPPED", "dropped", 1);
  SessionOptions options;
  options.args = {"-c",
                  "tty; printf '%s' \"$RUMO_GIVEN\" \"$RUMO_KEPT\" \"${RUMO_DROPPED-unset}\"; sleep 0.2; "
                  "printf mark; exit 3"};
  // tty says "not a tty" in the C locale only.
  options.env = {{"RUMO_GIVEN", "given"}, {"RUMO_DROPPED", std::nullopt}, {"LC_ALL", "C"}};
  options.output = SessionOptions::Output::kPipe;
  options.keep_arrivals = true;
  options.patterns = {"mark"};
  // The exec is seen after it happened, as late as the runner gets the
  // processor: only a time taken before the start bounds the sleep.
  const double before_start = monotonic_seconds();
  ChildSession child("/bin/sh", options);
  EXPECT_TRUE(exited_with(child.wait_exit(), 3));
  EXPECT_EQ(child.output(), "not a tty\ngivenkeptunsetmark");
  ASSERT_EQ(child.watch(0).hits().size(), 1u);
  const Hit& mark = child.watch(0).hits()[0];
  EXPECT_EQ(mark.offset, child.output().find("mark"));
  EXPECT_GE(mark.time - before_start, 0.2);
  EXPECT_GE(mark.time, child.exec_at());
  // Every byte in one arrival or another, in order, the mark in the last.
  ASSERT_GE(child.arrivals().size(), 2u);
  std::size_t next = 0;
  for (const Arrival& arrival : child.arrivals()) {
    EXPECT_EQ(arrival.offset, next);
    next += arrival.size;
  }
  EXPECT_EQ(next, child.bytes_read());
  EXPECT_EQ(child.arrivals().back().time, mark.time);
}

TEST(ChildSession, AnswersAWidthQueryThatComesInTwoReads) {
  SessionOptions options;
  options.args = {"-c",
                  "stty raw -echo; printf '\\033['; sleep 0.2; printf '6n'; "
                  "answer=$(dd bs=1 count=6 2>/dev/null); printf '(%s)' \"$answer\""};
  ChildSession child("/bin/sh", options);
  EXPECT_TRUE(exited_with(child.wait_exit(), 0));
  EXPECT_EQ(child.probe_requests(), 1u);
  EXPECT_TRUE(ends_with(child.output(), "(\x1b[2;3R)")) << ::testing::PrintToString(child.output());
}

TEST(ChildSession, SaysWhyAProgramCannotRun) {
  try {
    ChildSession child("/nonexistent/program", SessionOptions());
    FAIL() << "it ran";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "cannot run /nonexistent/program: No such file or directory");
  }
}

}  // namespace
}  // namespace rumo::testing
