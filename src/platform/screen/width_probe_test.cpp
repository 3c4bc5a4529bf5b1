#include "platform/screen/width_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rumo {
namespace {

TEST(WidthProbe, AsksAtRowTwoForEachCharacter) {
  const std::vector<std::string_view> glyphs = {"\xE2\x96\xA0", "x"};
  EXPECT_EQ(width_probe_request(glyphs), "\x1b[2;1H\xE2\x96\xA0\x1b[6n\x1b[2;1Hx\x1b[6n");
}

TEST(WidthProbe, ColumnsFromTheReportedCursor) {
  EXPECT_EQ(columns_from_report(2), 1);
  EXPECT_EQ(columns_from_report(3), 2);
  EXPECT_EQ(columns_from_report(1), 0);
  EXPECT_EQ(columns_from_report(5), 0);
}

}  // namespace
}  // namespace rumo
