/*
 * Checks the probe's exact bytes, the choice of its row by window size, and the reading of
 * reported columns, all without a terminal.
 */
#include "platform/screen/width_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rumo {
namespace {

TEST(WidthProbe, AsksAtItsRowForEachCharacterAndBlanksWhatItDrew) {
  const std::vector<std::string_view> glyphs = {"\xE2\x96\xA0", "x"};
  EXPECT_EQ(width_probe_request(glyphs, 2), "\x1b[2;1H\xE2\x96\xA0\x1b[6n\x1b[2;1Hx\x1b[6n");
  EXPECT_EQ(width_probe_cleanup(1), "\x1b[1;1H  ");
}

TEST(WidthProbe, RowTwoOrTheOnlyRowOfAWindowWideEnough) {
  struct Case {
    WindowSize window;
    int row;
  };
  // Three columns are the least that will do: {1, 3} gets row 1 and {1, 2} gets 0. With no rows,
  // even 80 columns give 0.
  for (const Case& c : {Case{{25, 80}, 2},
                        Case{{2, 3}, 2},
                        Case{{1, 80}, 1},
                        Case{{1, 3}, 1},
                        Case{{1, 2}, 0},
                        Case{{1, 1}, 0},
                        Case{{25, 2}, 0},
                        Case{{0, 0}, 0},
                        Case{{0, 80}, 0}}) {
    EXPECT_EQ(width_probe_row(c.window), c.row) << c.window.rows << " x " << c.window.cols;
  }
}

TEST(WidthProbe, ColumnsFromTheReportedCursor) {
  EXPECT_EQ(columns_from_report(2), 1);
  EXPECT_EQ(columns_from_report(3), 2);
  // Column 1 would mean a width of 0, and column 5 a width of 4; neither is accepted.
  EXPECT_EQ(columns_from_report(1), 0);
  EXPECT_EQ(columns_from_report(5), 0);
}

}  // namespace
}  // namespace rumo
