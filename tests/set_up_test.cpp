// Setting up from the sources: rumo builds with a compiler, CMake, Ninja and
// make alone, and GoogleTest is what only the tests need.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/startup/command_line.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

TEST(SetUp, WithoutGoogleTestRumoBuildsAndTheTestsAskForItUntilItIsFound) {
  const TempFolder folder;
  const std::string build = folder.path() + "/build";
  const std::string others = folder.path() + "/others";
  // GoogleTest unfindable, as on a machine without it; every other build
  // folder of `make test` in a place of its own.
  const std::string make = std::string(kOwnMake) + " -C " + shell_quote(RUMO_SOURCE_DIR) +
                           " BUILD=" + shell_quote(build) + " CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON" +
                           " PACKAGE_BUILD=" + shell_quote(others + "/package") +
                           " FUZZ_BUILD=" + shell_quote(others + "/fuzz");

  // What `make run` does before it starts rumo.
  const ShellResult configured = run_shell_with_errors(make + " " + shell_quote(build + "/build.ninja"));
  ASSERT_EQ(configured.status, 0) << configured.output;
  const ShellResult built = run_shell_with_errors("nice cmake --build " + shell_quote(build) + " --target rumo");
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_EQ(run_shell_with_errors(shell_quote(build + "/rumo") + " --version").output, kVersionText);

  const std::string asks = "The tests need GoogleTest: install Debian's libgtest-dev\n";
  const ShellResult tested = run_shell_with_errors(make + " test");
  EXPECT_NE(tested.status, 0);
  EXPECT_NE(tested.output.find(asks), std::string::npos) << tested.output;
  EXPECT_FALSE(std::filesystem::exists(others)) << tested.output;

  // GoogleTest installed since: findable once the folder is configured again,
  // while the Makefile's flags stay as they were.
  const std::string cache = shell_quote(build + "/CMakeCache.txt");
  const std::string unfindable = "CMAKE_DISABLE_FIND_PACKAGE_GTest:[A-Z]*";
  const ShellResult installed = run_shell_with_errors("sed -i 's/^\\(" + unfindable + "\\)=ON$/\\1=OFF/' " + cache +
                                                      " && grep -q '^" + unfindable + "=OFF$' " + cache);
  ASSERT_EQ(installed.status, 0) << installed.output;
  const ShellResult found = run_shell_with_errors(make + " tests-found");
  EXPECT_EQ(found.status, 0) << found.output;
  EXPECT_EQ(run_shell_with_errors("ninja -C " + shell_quote(build) + " -t query rumo_unit_tests").status, 0);
}

}  // namespace
}  // namespace rumo::testing
