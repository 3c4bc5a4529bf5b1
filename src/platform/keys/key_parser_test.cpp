/*
 * Checks the parser's rules with tables of input bytes, needing neither a terminal nor a clock.
 * Rows of the first table are read to their end by keys_of, which calls parse_key until it gives
 * no key. Rows of the second get a single call, so that the kind and the number of consumed bytes
 * show for the flags each row sets. Two further tests run small tables of their own through
 * holds_break and take_cursor_reports.
 */
#include "platform/keys/key_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rumo {
namespace {

std::span<const unsigned char> bytes_of(const std::string& text) {
  // The span only points into `text`, so the string must outlive it. The cast gives bytes from 80h
  // up their unsigned values, which the parser's range tests compare.
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Every key the whole input gives when nothing more is coming.
std::vector<int> keys_of(const std::string& input, Codeset codeset, bool pointer_reports) {
  std::vector<int> keys;
  auto rest = bytes_of(input);
  while (true) {
    // With more_may_come false an unfinished front is settled at once, and with break checking off
    // 03h comes out as key 3.
    const ParsedKey key = parse_key(rest, codeset, false, false, pointer_reports);
    EXPECT_LE(key.consumed, rest.size());
    // Dropped before the kind is looked at: reports at the end of the input give kNone yet count
    // as consumed, and the check for leftovers below relies on that.
    rest = rest.subspan(key.consumed);
    if (key.kind != ParsedKey::Kind::kKey) break;
    keys.push_back(key.code);
  }
  EXPECT_TRUE(rest.empty()) << "left over: " << rest.size();
  return keys;
}

struct KeysCase {
  const char* name;
  Codeset codeset;
  // A std::string can hold a NUL byte, but such a row must give its length, since a plain literal
  // would end at the NUL.
  std::string input;
  std::vector<int> keys;
  bool pointer_reports = false;  // rumo -m
};

class Keys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(Keys, AreReadFromTheBytesOfStandardInput) {
  EXPECT_EQ(keys_of(GetParam().input, GetParam().codeset, GetParam().pointer_reports), GetParam().keys);
}

constexpr Codeset kUtf8 = Codeset::kUtf8;
constexpr Codeset kSjis = Codeset::kShiftJis;
constexpr Codeset kEuc = Codeset::kEucJp;
constexpr Codeset kOther = Codeset::kOther;
constexpr int P = kPointerKey;

// C3 A9 gives E9h, and F0 9F 98 80, whose point is 1F600h, is held at FFFFh. 27 is the escape key,
// whether it came as ESC alone, a whole sequence, DEL or NUL. In a new row, mind that a hex escape
// takes in every hex digit after it: a letter from a to f right behind one needs a split literal.
const KeysCase kKeyBytes[] = {
    {"Nothing", kUtf8, "", {}},
    {"PlainBytes", kUtf8, "a\r ~", {'a', '\r', ' ', '~'}},
    {"DeleteAndNulAreEscape", kUtf8, std::string("\x7F\0q", 3), {27, 27, 'q'}},
    {"ControlBytesAreKeys", kUtf8, "\x1A\x1C\x03", {26, 28, 3}},
    {"LoneEscape", kUtf8, "\x1b", {27}},
    {"EscapeThenLetterIsTwoKeys", kUtf8, "\x1bx", {27, 'x'}},
    {"TwoEscapes", kUtf8, "\x1b\x1b", {27, 27}},
    {"CursorKeysAreOneEscapeEach", kUtf8, "\x1b[A\x1b[D", {27, 27}},
    {"ApplicationCursorKey", kUtf8, "\x1bOBz", {27, 'z'}},
    {"FunctionKeyWithParameters", kUtf8, "\x1b[15;5~", {27}},
    {"ShiftedOldStyleFunctionKey", kUtf8, "\x1bO2P", {27}},
    {"UnfinishedSequenceAtTheEndIsOneEscape", kUtf8, "\x1b[1;", {27}},
    {"SequenceCutShortByAControlByte", kUtf8, "\x1b[1\x03", {27, 3}},
    {"CursorReportsAreDropped", kUtf8, "\x1b[2;3Ra\x1b[25;80R", {'a'}},
    {"ModifiedF3IsAKey", kUtf8, "\x1b[1;2R", {27}},
    {"ReportLikeSequencesThatAreNotReports", kUtf8, "\x1b[R\x1b[5R\x1b[?2;3R", {27, 27, 27}},
    {"Utf8TwoThreeFourBytes", kUtf8, "\xC3\xA9\xE2\x96\xA0\xF0\x9F\x98\x80", {0xE9, 0x25A0, 0xFFFF}},
    {"Utf8InTheCLocaleToo", kUtf8, "\xE6\x97\xA5", {0x65E5}},
    {"Utf8StrayContinuationByte", kUtf8, "\x80\xBF", {0x80, 0xBF}},
    {"Utf8OverlongIsSingleBytes", kUtf8, "\xC0\xAF\xE0\x80\xAF", {0xC0, 0xAF, 0xE0, 0x80, 0xAF}},
    {"Utf8SurrogateIsSingleBytes", kUtf8, "\xED\xA0\x80", {0xED, 0xA0, 0x80}},
    {"Utf8BeyondUnicodeIsSingleBytes", kUtf8, "\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},
    {"Utf8TruncatedAtTheEnd", kUtf8, "\xE2\x96", {0xE2, 0x96}},
    {"Utf8BrokenByAnAsciiByte", kUtf8, "\xE2q", {0xE2, 'q'}},
    {"SjisDoubleByte", kSjis, "\x81\xA1\x9F\xFC\xE0\x40", {0x81A1, 0x9FFC, 0xE040}},
    {"SjisLeadFFTakesASecondByte", kSjis, "\xFF\x41", {0xFF41}},
    {"SjisHalfWidthKatakanaIsOneByte", kSjis, "\xB1\xA1", {0xB1, 0xA1}},
    {"SjisLeadAloneCountsZero", kSjis, "\x81", {0x8100}},
    {"SjisSecondByteIsMapped", kSjis, std::string("\x81\x7F\x81\0", 4), {0x811B, 0x811B}},
    {"SjisSecondByteTakenWhatever", kSjis, "\x81\x1b[A", {0x811B, '[', 'A'}},
    {"SjisEscapeSequencesStillOneKey", kSjis, "\x1b[A", {27}},
    {"EucJpCharacters", kEuc, "\xC6\xFC\x8E\xB1\x8F\xB0\xA1", {0xC6FC, 0x8EB1, 0xFFFF}},
    {"EucJpBrokenIsSingleBytes", kEuc, "\xC6q\x8E\xE0", {0xC6, 'q', 0x8E, 0xE0}},
    {"OtherCodesetsByteByByte", kOther, "\xE9\xC3\xA9", {0xE9, 0xC3, 0xA9}},
    // A move, a press and a release; then clicks as terminals that know
    // no SGR form report them, the last of a cell beyond column 223.
    {"PointerReportsAreOneKeyEach", kUtf8, "\x1b[<35;10;5M\x1b[<0;1;1M\x1b[<0;1;1m", {P, P, P}, true},
    {"OldPointerReportsAreOneKeyEach", kUtf8, "\x1b[M #!\x1b[M\xFF\xFF\xFFx", {P, P, 'x'}, true},
    {"PointerReportsBetweenKeys", kUtf8, "a\x1b[<0;5;5Mb\x1b[A\x1b[<3;5;5m", {'a', P, 'b', 27, P}, true},
    {"PointerReportsInShiftJis", kSjis, "\x1b[<35;80;25M\x1b[M!!!", {P, P}, true},
    {"OldPointerReportCutShortAtTheEnd", kUtf8, "\x1b[M #", {P}, true},
    // The keypad's Enter and sequences that end in M or m but are no
    // report stay keys as they were.
    {"SequencesThatAreNoPointerReports", kUtf8, "\x1bOM\x1b[2M\x1b[<1;2 M\x1b[?1m", {27, 27, 27, 27}, true},
    {"WithoutPointerReportsAReportIsEscape", kUtf8, "\x1b[<35;10;5M\x1b[M #!", {27, 27, ' ', '#', '!'}},
};

// GoogleTest builds test names from these, so each name in the table must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Keys, ::testing::ValuesIn(kKeyBytes),
                         [](const auto& p) { return std::string(p.param.name); });

struct StepCase {
  const char* name;
  Codeset codeset;
  std::string input;
  bool more_may_come;
  bool break_checking;
  ParsedKey::Kind kind;
  // Checked for every kind, since these bytes are to be dropped even when the answer is to wait.
  std::size_t consumed;
  int code;
  bool pointer_reports = false;
};

class Step : public ::testing::TestWithParam<StepCase> {};

TEST_P(Step, ReportsWhatIsAtTheFront) {
  const StepCase& c = GetParam();
  const ParsedKey key = parse_key(bytes_of(c.input), c.codeset, c.more_may_come, c.break_checking, c.pointer_reports);
  EXPECT_EQ(key.kind, c.kind);
  EXPECT_EQ(key.consumed, c.consumed);
  // A code means something only with a key; the 0 in the other rows is a filler.
  if (c.kind == ParsedKey::Kind::kKey) {
    EXPECT_EQ(key.code, c.code);
  }
}

using K = ParsedKey::Kind;
// ESC "[3;1R" is 6 bytes, dropped although the ESC "O" after it must wait. ESC "[<0;1;1m" is 9,
// and the Ctrl-C behind it is left for the next call. An old pointer report takes 03h, ESC and "["
// as its three bytes and leaves "x". An ESC before 03h need not wait though more may come: only
// "[" or "O" could carry it on.
const StepCase kSteps[] = {
    {"LoneEscapeMayBeASequence", kUtf8, "\x1b", true, false, K::kNeedMore, 0, 0},
    {"UnfinishedSequenceWaits", kUtf8, "\x1b[12;", true, false, K::kNeedMore, 0, 0},
    {"ReportDroppedThenWaitForTheNext", kUtf8, "\x1b[3;1R\x1bO", true, false, K::kNeedMore, 6, 0},
    {"OnlyAReportIsNoKey", kUtf8, "\x1b[3;1R", true, false, K::kNone, 6, 0},
    {"Utf8PartWaits", kUtf8, "\xF0\x9F\x98", true, false, K::kNeedMore, 0, 0},
    {"SjisLeadDoesNotWait", kSjis, "\x81", true, false, K::kKey, 1, 0x8100},
    {"CtrlCWhileChecking", kUtf8, "\x03x", false, true, K::kBreak, 1, 0},
    {"CtrlCNotChecking", kUtf8, "\x03x", false, false, K::kKey, 1, 3},
    {"CtrlCAsSjisSecondByte", kSjis, "\x81\x03", false, true, K::kBreak, 2, 0},
    {"SjisSecondByteThreeNotChecking", kSjis, "\x81\x03", false, false, K::kKey, 2, 0x8103},
    {"CtrlCAfterAnEscape", kUtf8, "\x1b\x03", true, true, K::kKey, 1, 27},
    // A report cut by a read waits for its rest.
    {"PointerReportCutWaits", kUtf8, "\x1b[<35;1", true, false, K::kNeedMore, 0, 0, true},
    {"OldPointerReportCutWaits", kUtf8, "\x1b[M #", true, false, K::kNeedMore, 0, 0, true},
    {"OldPointerReportTakesThreeBytesWhatever", kUtf8, "\x1b[M\x03\x1b[x", false, true, K::kKey, 6, P, true},
    {"CtrlCAfterAPointerReport", kUtf8, "\x1b[<0;1;1m\x03", true, true, K::kKey, 9, P, true},
};

INSTANTIATE_TEST_SUITE_P(Table, Step, ::testing::ValuesIn(kSteps),
                         [](const auto& p) { return std::string(p.param.name); });

// What a send that waits for room looks for among the bytes it has read.
TEST(CtrlC, IsHeldWhereTheKeysReadToTheEndGiveOne) {
  struct Case {
    std::string input;
    Codeset codeset;
    bool pointer_reports;
    bool held;
  };
  for (const Case& c : {
           // In the third row the report is dropped, E3h finds no second byte from 80h to BFh and
           // becomes a key alone, and 03h is then read as the break. In the fourth, 03h is the
           // button byte of a six-byte report, so there is no break.
           Case{"ab\x03", kUtf8, false, true},
           Case{"\x81\x03", kSjis, false, true},  // a Shift-JIS key's second byte
           Case{"\x1b[2;3R\xE3\x03", kUtf8, false, true},
           Case{"\x1b[M\x03!!", kUtf8, true, false},  // a byte of a pointer report
           Case{"abc\x1b[", kUtf8, false, false},
       }) {
    EXPECT_EQ(holds_break(bytes_of(c.input), c.codeset, c.pointer_reports), c.held)
        << ::testing::PrintToString(c.input);
  }
}

TEST(CursorReports, AreTakenOutAndTheKeysKept) {
  struct Case {
    std::string input;
    std::size_t most;
    std::vector<int> columns;
    std::string kept;
  };
  for (const Case& c : {
           // `most` is a ceiling and not a demand: the second row allows 5 and finds 2, listed in
           // order of arrival, while the cursor key and the lone ESC at the end are kept.
           Case{"\x1b[2;2R\x1b[2;3R", 2, {2, 3}, ""},
           Case{"a\x1b[2;3R\x1b[Ab\x1b[2;2R\x1b", 5, {3, 2}, "a\x1b[Ab\x1b"},
           // While answers are outstanding a report of row 1 is one too (a
           // window of one row gives no other); an answer half there stays.
           Case{"\x1b[1;3R\x1b[2;", 2, {3}, "\x1b[2;"},
           Case{"\x1b[1;2x\x1b[?2;3R", 2, {}, "\x1b[1;2x\x1b[?2;3R"},  // not reports
           Case{"\xE2\x96\xA0\x1b[10;2R", 1, {2}, "\xE2\x96\xA0"},
           // The last answer, then Shift-F3 typed right after it: a key.
           Case{"\x1b[2;3R\x1b[1;2R", 1, {3}, "\x1b[1;2R"},
       }) {
    // Copied because the call moves bytes about within its buffer and the row is const.
    std::string bytes = c.input;
    std::vector<int> columns;
    const std::size_t kept =
        take_cursor_reports({reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()}, columns, c.most);
    EXPECT_EQ(columns, c.columns);
    // Behind the first `kept` bytes lie leftovers of the moving, so only the front is compared.
    EXPECT_EQ(bytes.substr(0, kept), c.kept);
  }
}

}  // namespace
}  // namespace rumo
