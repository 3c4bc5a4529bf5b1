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

const ReadBackCase kWhatTerminalsDid[] = {
    {"All", [](termios&) {}, true},
    // The console ignores changes of the line itself; a pty keeps its speed.
    {"NotTheLine", [](termios& settings) { settings.c_cflag = CS7 | PARENB; }, true},
    {"NotEchoOff", [](termios& settings) { settings.c_lflag |= ECHO; }, false},
    {"NotFlowControlOff", [](termios& settings) { settings.c_iflag |= IXON; }, false},
    {"NotOutputProcessingOff", [](termios& settings) { settings.c_oflag |= OPOST; }, false},
    {"NotReadsAtOnce", [](termios& settings) { settings.c_cc[VMIN] = 1; }, false},
};

INSTANTIATE_TEST_SUITE_P(Settings, RawModeReadBack, ::testing::ValuesIn(kWhatTerminalsDid),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RawSettings, KeepTheSignalKeysOnAScreenOnlyTerminal) {
  EXPECT_EQ(raw_settings(cooked(), false).c_lflag & ISIG, 0u);
  EXPECT_NE(raw_settings(cooked(), true).c_lflag & ISIG, 0u);
  EXPECT_EQ(raw_settings(cooked(), true).c_lflag & (ICANON | ECHO), 0u);
}

// So that Enter typed ahead ends a line for the reader after rumo.
TEST(RawSettings, KeepTheLineEndsAsFound) {
  termios found = cooked();
  found.c_iflag = (found.c_iflag & ~static_cast<tcflag_t>(INLCR | IGNCR)) | ICRNL;
  EXPECT_EQ(raw_settings(found, false).c_iflag & (INLCR | IGNCR | ICRNL), static_cast<tcflag_t>(ICRNL));
  found.c_iflag = (found.c_iflag & ~static_cast<tcflag_t>(ICRNL)) | IGNCR;
  EXPECT_EQ(raw_settings(found, false).c_iflag & (INLCR | IGNCR | ICRNL), static_cast<tcflag_t>(IGNCR));
}

}  // namespace
}  // namespace rumo
