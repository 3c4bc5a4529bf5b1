/*
 * Checks the fake's own promises, on which other tests can build: how cells read back as text, and
 * how a run ends. An end arrives as a thrown Exit, and since the fake is declared outside the try
 * block, its output and log can still be examined afterwards.
 */
#include "platform/fakes/fake_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace rumo {
namespace {

TEST(FakePlatform, WritesOneByteACellAndRendersDoubleByteCharacters) {
  FakePlatform fake;
  fake.bios_locate(2, 44);
  fake.bios_write("\x81\x99");  // "☆"
  fake.console_locate(3, 1);
  fake.bios_write("\xA1\x61");  // "｡a"
  // Columns 43 to 46 are a blank, the two cells of the star and a blank: four cells, three
  // characters.
  EXPECT_EQ(fake.text_at(2, 43, 4), " ☆ ");
  EXPECT_EQ(fake.text_at(3, 1, 2), "｡a");
  EXPECT_EQ(fake.text_at(2, 45, 1), "\xEF\xBF\xBD");  // the trail byte alone
}

TEST(FakePlatform, ExitThrowsWithTheStatus) {
  FakePlatform fake;
  fake.set_comspec_missing(true);
  try {
    fake.run_command("OASYS");
    FAIL();
  } catch (const FakePlatform::Exit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  // Skips the message's first 31 bytes; exactly a line end and a bell must follow.
  EXPECT_EQ(fake.stdout_bytes().substr(31), "\r\n\a");
}

TEST(FakePlatform, CtrlCOnceBreakCheckingIsOnWritesCaretCAndEndsWithStatus0) {
  FakePlatform fake;
  fake.enable_break_checking();
  // Due at tick 0, so the first poll finds it without any tick performed.
  fake.press_break(0);
  try {
    fake.poll_key();
    FAIL() << "the poll returned";
  } catch (const FakePlatform::Exit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(fake.stdout_bytes(), "^C");
}

// Break checking is on after every end, whatever it was before: here it
// was never turned on.
TEST(FakePlatform, EveryEndTurnsBreakCheckingOnFirst) {
  const std::function<void(FakePlatform&)> ends[] = {[](FakePlatform& p) { p.exit_program(); },
                                                     [](FakePlatform& p) { p.fatal_error("no"); }};
  for (const auto& end : ends) {
    FakePlatform fake;
    EXPECT_THROW(end(fake), FakePlatform::Exit);
    const std::vector<FakePlatform::Entry>& log = fake.log();
    // Keeps size() - 2 below from wrapping round on a shorter log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].op, FakePlatform::Op::kEnableBreakChecking);
    EXPECT_EQ(log.back().op, FakePlatform::Op::kExit);
  }
}

}  // namespace
}  // namespace rumo
