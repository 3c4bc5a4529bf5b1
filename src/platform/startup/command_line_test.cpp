/*
 * Runs the argument reader and the joining of the command tail over tables of cases, and checks
 * that the printed texts fit a terminal's width. The two helpers turn strings into the mutable
 * pointers that main would get, so that the cases can be written as plain words. In the argument
 * table one column holds either the expected tail or the expected refusal, chosen by the request.
 */
#include "platform/startup/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace rumo {
namespace {

// The pointers lead into `args`, which must outlive the result and stay unchanged meanwhile. No
// null pointer ends the list, since the span made from it carries its length.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>("rumo")};
  for (auto& arg : args) argv.push_back(arg.data());
  return argv;
}

// Takes the words by value, since data() must give pointers to mutable characters. The tail is a
// string of its own, so it outlasts them.
std::string tail_of(std::vector<std::string> words) {
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  return command_tail_of(pointers);
}

TEST(Arguments, OnlyAFirstArgumentThatBeginsWithADashIsAnOption) {
  using enum CommandLineRequest;
  struct Case {
    std::vector<std::string> args;
    CommandLineRequest request;
    // The whole refusal, both lines of it, when `request` is kRefuse; otherwise the command tail,
    // which is empty for help and version.
    std::string tail_or_refusal;
    bool mouse = false;
  };
  const std::string try_help = "\nTry 'rumo --help'.\n";
  for (const Case& c : {
           Case{{}, kAnimate, ""},
           Case{{"-h"}, kHelp, ""},
           Case{{"--help"}, kHelp, ""},
           Case{{"-V"}, kVersion, ""},
           Case{{"--version"}, kVersion, ""},
           Case{{"-h", "foo"}, kRefuse, "rumo: unexpected argument 'foo'" + try_help},
           Case{{"--version", "--help"}, kRefuse, "rumo: unexpected argument '--help'" + try_help},
           Case{{"-V", ""}, kRefuse, "rumo: unexpected argument ''" + try_help},
           Case{{"--"}, kAnimate, ""},
           Case{{"--", "-x"}, kAnimate, "-x"},
           Case{{"--", "--"}, kAnimate, "--"},
           Case{{"--", "--help"}, kAnimate, "--help"},
           Case{{"--", " ls", "-l"}, kAnimate, "ls -l"},
           Case{{"-"}, kRefuse, "rumo: unknown option '-'" + try_help},
           Case{{"-s"}, kRefuse, "rumo: unknown option '-s'" + try_help},
           Case{{"-x", "foo"}, kRefuse, "rumo: unknown option '-x'" + try_help},
           Case{{"-hV"}, kRefuse, "rumo: unknown option '-hV'" + try_help},
           Case{{"--help "}, kRefuse, "rumo: unknown option '--help '" + try_help},
           Case{{"---"}, kRefuse, "rumo: unknown option '---'" + try_help},
           // What a terminal would obey is shown as escapes, not sent to it.
           Case{{"-\x1b[2J\\"}, kRefuse, "rumo: unknown option '-\\x1b[2J\\\\'" + try_help},
           Case{{"ls", "-l"}, kAnimate, "ls -l"},
           Case{{"vlock", "--"}, kAnimate, "vlock --"},
           Case{{" -s"}, kAnimate, "-s"},
           Case{{""}, kAnimate, ""},
           Case{{"-m"}, kAnimate, "", true},
           Case{{"--mouse", "vlock", "-a"}, kAnimate, "vlock -a", true},
           Case{{"-m", "--", "-x"}, kAnimate, "-x", true},
           Case{{"--mouse", "--"}, kAnimate, "", true},
           Case{{"-m", "--", "--"}, kAnimate, "--", true},
           Case{{"-m", " ls"}, kAnimate, "ls", true},
           Case{{"--", "-m"}, kAnimate, "-m"},
           Case{{"ls", "-m"}, kAnimate, "ls -m"},
           Case{{"-m", "-h"}, kRefuse, "rumo: unexpected option '-h'" + try_help},
           Case{{"--mouse", "--mouse"}, kRefuse, "rumo: unexpected option '--mouse'" + try_help},
           Case{{"-m", "-x", "foo"}, kRefuse, "rumo: unexpected option '-x'" + try_help},
           Case{{"-h", "-m"}, kRefuse, "rumo: unexpected argument '-m'" + try_help},
           Case{{"-mouse"}, kRefuse, "rumo: unknown option '-mouse'" + try_help},
       }) {
    // The case is const and argv_of needs mutable strings, hence the copy. The vector of pointers
    // lives only until read_arguments returns, which is enough because the result owns its
    // strings.
    std::vector<std::string> args = c.args;
    const Arguments read = read_arguments(argv_of(args));
    EXPECT_EQ(read.request, c.request) << ::testing::PrintToString(c.args);
    EXPECT_EQ(c.request == kRefuse ? read.refusal : read.command_tail, c.tail_or_refusal)
        << ::testing::PrintToString(c.args);
    // The string that does not belong to the request must stay empty: no tail with a refusal, no
    // refusal with anything else.
    EXPECT_EQ(c.request == kRefuse ? read.command_tail : read.refusal, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(read.mouse, c.mouse) << ::testing::PrintToString(c.args);
  }
}

TEST(Arguments, NoneAtAllNotEvenTheProgramsName) {
  // An empty span, unlike the table's first case, which still holds the program's name.
  EXPECT_EQ(read_arguments({}).request, CommandLineRequest::kAnimate);
  EXPECT_EQ(read_arguments({}).command_tail, "");
}

TEST(Arguments, TheHelpAndTheVersionFitEightyColumns) {
  for (const std::string_view text : {kUsageText, kVersionText}) {
    std::istringstream lines{std::string(text)};
    // size() counts bytes, which equal columns as long as the texts are plain ASCII.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(CommandTail, JoinsTheWordsAndDropsOneLeadingBlank) {
  struct Case {
    std::vector<std::string> words;
    std::string tail;
  };
  // Just one blank goes, and only a blank: "  x" keeps its second one, and a leading tab stays, as
  // does a blank at the end. Words are joined without quoting, so "a b" can no longer be told from
  // two words.
  for (const Case& c : {Case{{}, ""},
                        Case{{"ls"}, "ls"},
                        Case{{"echo", "a b", "'c'"}, "echo a b 'c'"},
                        Case{{" x"}, "x"},
                        Case{{"  x"}, " x"},
                        Case{{" "}, ""},
                        Case{{"\tx "}, "\tx "},
                        Case{{"", "x"}, "x"},
                        Case{{"-n", "--"}, "-n --"},
                        // Never cut, however long.
                        Case{{"echo", std::string(5000, 'y')}, "echo " + std::string(5000, 'y')}}) {
    EXPECT_EQ(tail_of(c.words), c.tail);
  }
}

}  // namespace
}  // namespace rumo
