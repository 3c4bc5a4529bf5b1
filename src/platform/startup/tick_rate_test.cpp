/*
 * Pins down which texts parse_ticks_per_second() accepts and the exact line tick_rate_error()
 * prints for a refused one, including how unprintable bytes in it are quoted.
 */
#include "platform/startup/tick_rate.h"

#include <gtest/gtest.h>

namespace rumo {
namespace {

TEST(TicksPerSecond, WholeNumbersFromZeroToTheMaximum) {
  struct Case {
    const char* value;
    std::optional<std::uint32_t> rate;
  };
  // 100000 and 100001 straddle the limit, and the twenty nines exceed 64 bits, so an overflow must
  // be refused rather than wrap. The signs and spaces rule out a bare strtoul, which would accept
  // several of them.
  for (const Case& c : {Case{nullptr, 60},
                        Case{"0", 0},
                        Case{"1", 1},
                        Case{"007", 7},
                        Case{"100000", 100000},
                        Case{"100001", std::nullopt},
                        Case{"99999999999999999999", std::nullopt},
                        Case{"", std::nullopt},
                        Case{"-1", std::nullopt},
                        Case{"+5", std::nullopt},
                        Case{" 5", std::nullopt},
                        Case{"5 ", std::nullopt},
                        Case{"1.5", std::nullopt},
                        Case{"sixty", std::nullopt}}) {
    EXPECT_EQ(parse_ticks_per_second(c.value), c.rate) << (c.value ? c.value : "(unset)");
  }
}

TEST(TicksPerSecond, TheRefusalNamesTheVariableAndTheRange) {
  EXPECT_EQ(tick_rate_error("fast"),
            "rumo: RUMO_TICKS_PER_SECOND must be a whole number from 0 to 100000, not \"fast\"\n");
}

// The escape byte becomes \x1b, the bell \x07, the backslash is doubled, and the two UTF-8 bytes
// are escaped one by one.
TEST(TicksPerSecond, TheRefusalShowsTheValueWithNothingATerminalWouldObey) {
  // A title change, a bell, a backslash and a UTF-8 character.
  EXPECT_EQ(tick_rate_error("\x1b]0;x\a\\9\xC3\xA9"),
            "rumo: RUMO_TICKS_PER_SECOND must be a whole number from 0 to 100000, not "
            "\"\\x1b]0;x\\x07\\\\9\\xc3\\xa9\"\n");
}

}  // namespace
}  // namespace rumo
