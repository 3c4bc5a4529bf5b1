/*
 * Checks how arguments are classified and joined. Each case lists only what follows the program
 * name; argv_of puts "rumo" in front and hands out pointers, as main would receive them.
 */
#include "platform/commands/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rumo {
namespace {

// The pointers lead into the strings of `args`, which must outlive the result and stay unchanged
// while it is used.
std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>("rumo")};
  for (auto& arg : args) argv.push_back(arg.data());
  return argv;
}

std::string tail_of(std::vector<std::string> args) { return command_tail_of(argv_of(args)); }

TEST(CommandLine, OnlyALoneOptionIsAnsweredByRumoItself) {
  using enum CommandLineRequest;
  struct Case {
    std::vector<std::string> args;
    CommandLineRequest request;
  };
  // Each case is copied, because argv_of needs strings it may change. "--help " with its trailing
  // blank is no option: the comparison is exact.
  for (Case c : {Case{{}, kAnimate}, Case{{"--help"}, kHelp}, Case{{"--version"}, kVersion},
                 Case{{"--help", "me"}, kAnimate}, Case{{"--version", "--help"}, kAnimate},
                 Case{{"-h"}, kAnimate}, Case{{"--help "}, kAnimate}, Case{{"vlock"}, kAnimate}}) {
    EXPECT_EQ(request_of(argv_of(c.args)), c.request) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandTail, JoinsTheArgumentsAndDropsOneLeadingBlank) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  // Only a blank counts and only one goes: "  x" keeps its second blank, and a leading tab stays.
  for (const Case& c : {Case{{}, ""}, Case{{"ls"}, "ls"}, Case{{"echo", "a b", "'c'"}, "echo a b 'c'"},
                        Case{{" x"}, "x"}, Case{{"  x"}, " x"}, Case{{" "}, ""}, Case{{"\tx "}, "\tx "},
                        Case{{"", "x"}, "x"}, Case{{"-n", "--"}, "-n --"}}) {
    EXPECT_EQ(tail_of(c.args), c.tail);
  }
}

TEST(CommandTail, IsNeverCut) {
  const std::string long_arg(5000, 'y');
  EXPECT_EQ(tail_of({"echo", long_arg}), "echo " + long_arg);
}

}  // namespace
}  // namespace rumo
