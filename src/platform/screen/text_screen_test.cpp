#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/fake_platform.h"
#include "platform/fakes/terminal_model.h"

namespace rumo {
namespace {

// Texts at the places of the scene's own: the clock line, a star line with
// double-byte characters, the strips, the figure and the ripples.
void draw_a_scene(TextScreen& screen) {
  const struct {
    int row, col;
    SjisText text;
  } texts[] = {{1, 1, "1995/4/7(\x8b\xe0) 09:05"},
               {2, 5, "   *    \x81\x99 \x81\x64   *"},
               {8, 9, ". \xdbO..\xdb. \xdb.O\xdb\xa1"},
               {8, 53, " .O.\xdb\xa1 ..\xdb. O\xdb.\xa1O.\xdb "},
               {7, 36, "    \x81\x9b  "},
               {9, 36, "   /\x81\xa1\x81\x84 "},
               {11, 17, "~        ~        ~"}};
  for (const auto& t : texts) {
    screen.bios_locate(t.row, t.col);
    screen.bios_write(t.text);
  }
}

std::vector<std::string> shown(TextScreen& screen, WindowSize window) {
  screen.place_in(window);
  screen.screen_output().clear();
  screen.repaint();
  screen.end_frame();
  TerminalModel terminal(window.rows, window.cols);
  terminal.write(screen.screen_output().pending());
  return terminal.rows();
}

class OnATerminal : public ::testing::Test {
 protected:
  TextEncoder encoder_{"UTF-8"};
  TextScreen screen_{encoder_, true, true};
};

TEST_F(OnATerminal, ALargerWindowShowsThePictureCellForCellInItsMiddle) {
  draw_a_scene(screen_);
  const std::vector<std::string> as_laid_out = shown(screen_, {25, 80});
  const std::vector<std::string> larger = shown(screen_, {40, 120});
  for (int row = 1; row <= 40; ++row) {
    const int picture_row = row - 7;
    const std::string expected = picture_row >= 1 && picture_row <= 25 && !as_laid_out[picture_row - 1].empty()
                                     ? std::string(20, ' ') + as_laid_out[picture_row - 1]
                                     : "";
    EXPECT_EQ(larger[row - 1], expected) << "row " << row;
  }
}

TEST_F(OnATerminal, ASmallerWindowShowsWhatFitsAndTheRecordKeepsTheRest) {
  draw_a_scene(screen_);
  const std::vector<std::string> as_laid_out = shown(screen_, {25, 80});
  const std::vector<std::string> smaller = shown(screen_, {8, 60});
  for (int row = 1; row <= 8; ++row) {
    // A double-byte character is never cut in half at the edge.
    EXPECT_EQ(smaller[row - 1], as_laid_out[row - 1].substr(0, smaller[row - 1].size())) << "row " << row;
  }
  // The window's last cell stays blank, so that no terminal scrolls.
  EXPECT_EQ(smaller[7], "        . ﾛO..ﾛ. ﾛ.Oﾛ｡" + std::string(30, ' ') + " .O.ﾛ｡");
  // "＞" at columns 42 and 43 does not fit 42 columns, and is left out whole.
  EXPECT_EQ(shown(screen_, {25, 42})[8], std::string(35, ' ') + "   /■");
  EXPECT_EQ(shown(screen_, {25, 80}), as_laid_out);
}

TEST_F(OnATerminal, WritesOutsideTheWindowSendNothing) {
  screen_.place_in({8, 80});
  screen_.end_frame();
  screen_.screen_output().clear();
  screen_.bios_locate(11, 17);
  screen_.bios_write("~  ~");
  screen_.end_frame();
  EXPECT_EQ(screen_.screen_output().pending(), "");
}

TEST_F(OnATerminal, ThePromptGoesBelowThePictureWhereverItStands) {
  draw_a_scene(screen_);
  screen_.place_in({25, 80});
  EXPECT_EQ(screen_.prompt_line(), "\x1b[11;1H\r\n");
  screen_.place_in({40, 120});
  EXPECT_EQ(screen_.prompt_line(), "\x1b[18;1H\r\n");
  screen_.place_in({8, 80});
  EXPECT_EQ(screen_.prompt_line(), "\x1b[8;1H\r\n");
}

// What a terminal of `window` shows after a repaint of `record` alone.
std::vector<std::string> repainted(const ScreenRecord& record, WindowSize window, int ambiguous_width) {
  TextEncoder encoder("UTF-8");
  encoder.set_ambiguous_width(ambiguous_width);
  TerminalModel terminal(window.rows, window.cols, ambiguous_width);
  terminal.write(repaint_of(record, window, encoder));
  return terminal.rows();
}

struct Write {
  int row, col;
  SjisText text;
};

struct EdgeCase {
  const char* name;
  WindowSize window;
  std::vector<std::vector<Write>> frames;
  int row;  // as a terminal shows it after the last frame
  std::string shown;
};

class CharacterEdges : public ::testing::TestWithParam<EdgeCase> {};

// Sent frame by frame, the picture is what a repaint of the record shows,
// where a character is cut by the window's edge or by a later write.
TEST_P(CharacterEdges, ShowWhatARepaintOfTheRecordShowsAfterEveryFrame) {
  const EdgeCase& c = GetParam();
  for (int ambiguous_width : {1, 2}) {
    TextEncoder encoder("UTF-8");
    encoder.set_ambiguous_width(ambiguous_width);
    TextScreen screen(encoder, true, true);
    screen.place_in(c.window);
    TerminalModel terminal(c.window.rows, c.window.cols, ambiguous_width);
    for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
      for (const Write& w : c.frames[frame]) {
        screen.bios_locate(w.row, w.col);
        screen.bios_write(w.text);
      }
      screen.end_frame();
      terminal.write(screen.screen_output().pending());
      screen.screen_output().clear();
      EXPECT_EQ(terminal.rows(), repainted(screen.record(), c.window, ambiguous_width))
          << "after frame " << frame << ", ambiguous width " << ambiguous_width;
    }
    EXPECT_EQ(terminal.rows()[static_cast<std::size_t>(c.row - 1)], c.shown) << "ambiguous width " << ambiguous_width;
  }
}

const EdgeCase kCharacterEdges[] = {
    // "■" in the last column of a window of 41: no half of it fits.
    {"ANarrowCharacterInTheLastColumnThenADoubleByteOneThere",
     {25, 41},
     {{{7, 41, "x"}}, {{7, 41, "\x81\xa1"}}},
     7,
     ""},
    {"TheSameBeforeTheLastCellOfTheLastRow", {8, 41}, {{{8, 40, "x"}}, {{8, 40, "\x81\xa1"}}}, 8, ""},
    // "、" is 81h 41h: its trail byte is the code of "A". What a write
    // leaves of a character goes blank, as on a terminal.
    {"TheTrailByteOfADoubleByteCharacterBecomingANarrowCharacterOfTheSameByte",
     {25, 80},
     {{{3, 10, "\x81\x41"}}, {{3, 11, "A"}}},
     3,
     std::string(10, ' ') + "A"},
    {"ANarrowCharacterOverTheFirstHalfOfADoubleByteOne",
     {25, 80},
     {{{3, 10, "\x81\x41"}}, {{3, 10, "B"}}},
     3,
     std::string(9, ' ') + "B"},
    {"ADoubleByteCharacterAColumnRightOfAnother",
     {25, 80},
     {{{3, 10, "\x81\xa1\x81\xa1"}}, {{3, 11, "\x81\x9b"}}},
     3,
     std::string(10, ' ') + "○"},
    {"AHalfWrittenOverAndBackInOneFrame",
     {25, 80},
     {{{3, 10, "\x81\x41"}}, {{3, 11, "A"}, {3, 10, "\x81\x41"}}},
     3,
     std::string(9, ' ') + "、"},
};

INSTANTIATE_TEST_SUITE_P(Cuts, CharacterEdges, ::testing::ValuesIn(kCharacterEdges),
                         [](const auto& p) { return std::string(p.param.name); });

struct LastWordsCase {
  const char* name;
  std::vector<SjisText> written;
  std::string last_words;
};

class LastWords : public OnATerminal, public ::testing::WithParamInterface<LastWordsCase> {};

// On a cleared terminal that standard output leads to, what is written is
// kept for after the user's own screen is back, and ends a line.
TEST_P(LastWords, AreKeptForTheUsersScreenAndEndALine) {
  draw_a_scene(screen_);
  screen_.console_clear();
  screen_.set_cursor_mode(kHandOverCursorMode);
  const std::string before(screen_.screen_output().pending());
  for (SjisText text : GetParam().written) screen_.write_stdout(text);
  EXPECT_EQ(screen_.screen_output().pending(), before);
  EXPECT_EQ(screen_.last_words(), GetParam().last_words);
  EXPECT_EQ(screen_.prompt_line(), "");
}

const LastWordsCase kLastWords[] = {
    {"Banner", {"RUMO v1.01 by VELTA"}, "RUMO v1.01 by VELTA\r\n"},
    {"AMessageWithItsOwnLineEnd", {"\x8a\xc2", "\r\n\a"}, "\xe7\x92\xb0\r\n\a"},
};

INSTANTIATE_TEST_SUITE_P(Texts, LastWords, ::testing::ValuesIn(kLastWords),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TextScreen, WithNoTerminalStandardOutputGetsEverythingInTheStream) {
  TextEncoder encoder("UTF-8");
  TextScreen screen(encoder, false, true);
  screen.place_in({40, 120});  // no window: nothing moves
  screen.bios_locate(7, 36);
  screen.bios_write("ab");
  screen.console_clear();
  screen.set_cursor_mode(kHandOverCursorMode);
  screen.write_stdout("RUMO v1.01 by VELTA");
  EXPECT_EQ(screen.screen_output().pending(), "\x1b[7;36Hab\x1b[2J\x1b[?25hRUMO v1.01 by VELTA");
  EXPECT_EQ(screen.last_words(), "");
}

}  // namespace
}  // namespace rumo
