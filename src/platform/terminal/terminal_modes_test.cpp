#include "platform/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <functional>

namespace rumo {
namespace {

termios cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | BRKINT;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ICANON | ECHO | ISIG | IEXTEN | ECHOE;
  t.c_cflag = CS8 | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

struct ReadBackCase {
  const char* name;
  std::function<void(termios&)> terminal_did;  // to what it was asked for
  bool took;
};

class RawModeReadBack : public ::testing::TestWithParam<ReadBackCase> {};

// A terminal may take only some of what was asked and still say it did.
TEST_P(RawModeReadBack, TellsWhetherEverythingRawModeChangesWasTaken) {
  const termios wanted = raw_settings(cooked(), false);
  termios got = wanted;
  GetParam().terminal_did(got);
  EXPECT_EQ(took_raw_mode(wanted, got), GetParam().took);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RawModeReadBack,
    ::testing::Values(ReadBackCase{"All", [](termios&) {}, true},
                      // The console ignores changes of the line itself; a pty keeps its speed.
                      ReadBackCase{"NotTheLine", [](termios& settings) { settings.c_cflag = CS7 | PARENB; }, true},
                      ReadBackCase{"NotEchoOff", [](termios& settings) { settings.c_lflag |= ECHO; }, false},
                      ReadBackCase{"NotFlowControlOff", [](termios& settings) { settings.c_iflag |= IXON; }, false},
                      ReadBackCase{"NotOutputProcessingOff", [](termios& settings) { settings.c_oflag |= OPOST; }, false},
                      ReadBackCase{"NotReadsAtOnce", [](termios& settings) { settings.c_cc[VMIN] = 1; }, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RawSettings, KeepTheSignalKeysOnAScreenOnlyTerminal) {
  EXPECT_EQ(raw_settings(cooked(), false).c_lflag & ISIG, 0u);
  EXPECT_NE(raw_settings(cooked(), true).c_lflag & ISIG, 0u);
  EXPECT_EQ(raw_settings(cooked(), true).c_lflag & (ICANON | ECHO), 0u);
}

}  // namespace
}  // namespace rumo
