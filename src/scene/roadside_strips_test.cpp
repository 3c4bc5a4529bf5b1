/*
 * Checks which part of each circular pattern the roadside strips show, on which calls they move,
 * and what is written. Tests set strip_offset or strip_call_count directly to reach the
 * wrap-around points without thousands of calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/fakes/fake_platform.h"
#include "scene/scene.h"

namespace rumo {
namespace {

using Op = FakePlatform::Op;

TEST(ScrollStrips, ShowsBothPatternsAtTheOffsetItAdvancesTo) {
  struct Case {
    std::uint16_t offset_before;
    std::uint16_t offset;
    const char* left;
    const char* right;
  };
  // At offset 130 the left strip shows the pattern's last 11 bytes and then its first 9. Offset
  // 141 moves the whole pattern and so looks the same as offset 0, which follows it.
  const Case cases[] = {
      {0, 1, ". ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ..｡", " .O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ "},
      {1, 2, " ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ..｡ ", "  .O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ"},
      {129, 130, "  |..  |.. ｡. ﾛO..ﾛ.", "Oﾛ.｡O.ﾛ ｡ ..|  ..|  "},
      {140, 141, "｡. ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ..", ".O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ ｡"},
      {141, 0, "｡. ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ..", ".O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ ｡"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    Scene scene(platform);
    scene.strip_offset = c.offset_before;
    scene.scroll_strips();
    EXPECT_EQ(scene.strip_offset, c.offset);
    EXPECT_EQ(platform.text_at(8, 9, 20), c.left) << c.offset;
    EXPECT_EQ(platform.text_at(8, 53, 20), c.right) << c.offset;
    // The strips fill columns 9 to 28 and 53 to 72; the other 40 cells of the row must stay blank.
    EXPECT_EQ(platform.text_at(8, 1, 8) + platform.text_at(8, 29, 24) + platform.text_at(8, 73, 8),
              std::string(40, ' '));
    EXPECT_EQ(scene.strip_call_count, 1u);
  }
}

// The numbers of the calls, counted from 0, that draw the strips.
std::vector<int> acting_calls(Scene& scene, FakePlatform& platform, int calls) {
  std::vector<int> acting;
  for (int call = 0; call < calls; ++call) {
    // Cleared before each call, so a log with entries means that this very call drew.
    platform.clear_log();
    scene.scroll_strips();
    if (!platform.log().empty()) acting.push_back(call);
  }
  return acting;
}

TEST(ScrollStrips, ActsOnEveryThirteenthCall) {
  FakePlatform platform;
  Scene scene(platform);
  EXPECT_EQ(acting_calls(scene, platform, 40), (std::vector<int>{0, 13, 26, 39}));
  EXPECT_EQ(scene.strip_offset, 4);
  EXPECT_EQ(scene.strip_call_count, 40u);
}

TEST(ScrollStrips, ActsFourCallsAfterTheLastOneOnceTheCountPassesTenThousand) {
  FakePlatform platform;
  Scene scene(platform);
  scene.strip_call_count = 9997;  // the last multiple of 13 up to 10000
  // Call 0 acts at 9997. Call 4 finds 10001, restarts the count at 0 and acts; call 17 finds 13.
  // The sixteen calls from call 4 on leave the count at 16.
  EXPECT_EQ(acting_calls(scene, platform, 20), (std::vector<int>{0, 4, 17}));
  EXPECT_EQ(scene.strip_call_count, 16u);
}

TEST(ScrollStrips, DrawsTwentyBytesOnRowEightOnly) {
  FakePlatform platform;
  Scene scene(platform);
  scene.scroll_strips();
  const auto& log = platform.log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].op, Op::kBiosLocate);
  EXPECT_EQ(log[0].row, 8);
  EXPECT_EQ(log[0].col, 9);
  EXPECT_EQ(log[1].text.size(), 20u);
  EXPECT_EQ(log[2].row, 8);
  EXPECT_EQ(log[2].col, 53);
  EXPECT_EQ(log[3].text.size(), 20u);
}

}  // namespace
}  // namespace rumo
