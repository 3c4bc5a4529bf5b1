#include "platform/width_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rumo {
namespace {

TEST(WidthProbe, AsksAtRowTwoForEachCharacter) {
  const std::vector<std::string_view> glyphs = {"\xE2\x96\xA0", "x"};
  EXPECT_EQ(width_probe_request(glyphs), "\x1b[2;1H\xE2\x96\xA0\x1b[6n\x1b[2;1Hx\x1b[6n");
}

TEST(WidthProbe, TakesTheAnswersAndKeepsTheKeys) {
  struct Case {
    std::string input;
    std::vector<int> columns;
    std::string kept;
  };
  for (const Case& c : {
           Case{"\x1b[2;2R\x1b[2;3R", {2, 3}, ""},
           Case{"a\x1b[2;3R\x1b[Ab\x1b[2;2R\x1b", {3, 2}, "a\x1b[Ab\x1b"},
           // While answers are outstanding a report of row 1 is one too (a
           // window of one row gives no other); an answer half there stays.
           Case{"\x1b[1;3R\x1b[2;", {3}, "\x1b[2;"},
           Case{"\x1b[1;2x\x1b[?2;3R", {}, "\x1b[1;2x\x1b[?2;3R"},  // not reports
           Case{"\xE2\x96\xA0\x1b[10;2R", {2}, "\xE2\x96\xA0"},
       }) {
    std::string bytes = c.input;
    std::vector<int> columns;
    const std::size_t kept =
        take_cursor_reports({reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()}, columns);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(bytes.substr(0, kept), c.kept);
  }
}

TEST(WidthProbe, ColumnsFromTheReportedCursor) {
  EXPECT_EQ(columns_from_report(2), 1);
  EXPECT_EQ(columns_from_report(3), 2);
  EXPECT_EQ(columns_from_report(1), 0);
  EXPECT_EQ(columns_from_report(5), 0);
}

}  // namespace
}  // namespace rumo
