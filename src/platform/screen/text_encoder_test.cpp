/*
 * Checks the encoder by the bytes append() leaves in a buffer. One table sends a text through a
 * new encoder for each codeset, and two more tests set measured widths and watch the padding blank
 * come, go or stay away. A direct call to glyph() shows that its result lacks the blank append()
 * adds.
 */
#include "platform/screen/text_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace rumo {
namespace {

// What `append` holds for each text.
std::string encoded(TextEncoder& encoder, std::string_view text) {
  OutputBuffer out;
  encoder.append(text, out);
  return std::string(out.pending());
}

struct EncodeCase {
  const char* codeset;
  std::string sjis;
  std::string bytes;
};

TEST(TextEncoder, ConvertsEachCharacterToTheLocaleCodeset) {
  for (const EncodeCase& c : {
           EncodeCase{"UTF-8", "a\\~ z", "a\\~ z"},
           EncodeCase{"UTF-8", "\xB1\xA1", "\xEF\xBD\xB1\xEF\xBD\xA1"},  // "ｱ｡": one column each
           EncodeCase{"UTF-8", "\x93\xFA", "\xE6\x97\xA5"},              // "日": two columns
           EncodeCase{"UTF-8", "\x81", "?"},                             // a lead byte alone
           EncodeCase{"UTF-8", "\x81 ", "? "},                           // a lead byte without its trail
           EncodeCase{"ANSI_X3.4-1968", "x\x93\xFA", "x\xE6\x97\xA5"},
           EncodeCase{"EUC-JP", "\x81\xA1\xB1\x93\xFA", "\xA2\xA3\x8E\xB1\xC6\xFC"},
           EncodeCase{"SHIFT_JIS", "\x81\xA1\xB1\x81", "\x81\xA1\xB1\x81"},
           EncodeCase{"ISO-8859-1", "a\\\x81\xA1~", "a\\??~"},
           EncodeCase{"ISO-2022-JP", "\x93\xFA\x93\xFA", "\x1b$BF|\x1b(B\x1b$BF|\x1b(B"},
       }) {
    TextEncoder encoder(c.codeset);
    EXPECT_EQ(encoded(encoder, c.sjis), c.bytes) << c.codeset << " " << c.sjis;
  }
}

TEST(TextEncoder, PadsADoubleByteCharacterDrawnOneColumnWide) {
  TextEncoder encoder("UTF-8");
  EXPECT_EQ(encoder.glyph("\x81\xA1"), "\xE2\x96\xA0");
  // Unmeasured, the C library's width decides: "■" is narrow there, "日" wide.
  EXPECT_EQ(encoded(encoder, "\x81\xA1|\x93\xFA|"), "\xE2\x96\xA0 |\xE6\x97\xA5|");
  // Both characters were converted by the append above, so a new measurement has to change an
  // entry already in use.
  encoder.set_measured_width("\x81\xA1", 2);
  encoder.set_measured_width("\x93\xFA", 1);
  EXPECT_EQ(encoded(encoder, "\x81\xA1|\x93\xFA|"), "\xE2\x96\xA0|\xE6\x97\xA5 |");
  encoder.set_measured_width("\x81\xA1", 1);
  EXPECT_EQ(encoded(encoder, "\x81\xA1\x81\xA1"), "\xE2\x96\xA0 \xE2\x96\xA0 ");
}

TEST(TextEncoder, PadsOnlyInUtf8) {
  TextEncoder encoder("EUC-JP");
  // The width that adds a blank in UTF-8 leaves the two EUC-JP bytes as they are.
  encoder.set_measured_width("\x81\xA1", 1);
  EXPECT_EQ(encoded(encoder, "\x81\xA1"), "\xA2\xA3");
}

}  // namespace
}  // namespace rumo
