// `cmake --install` puts the program, its manual page and its licence where
// users look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace {

TEST(Install, ProgramManualPageAndLicenceInTheUsualPlaces) {
  const rumo::testing::TempFolder folder;
  const std::string& prefix = folder.path();
  // The single quotes keep a path with blanks in one piece for the shell; neither path may itself
  // hold a single quote.
  const std::string command =
      std::string("cmake --install '") + RUMO_BUILD_DIR + "' --prefix '" + prefix + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto program = std::filesystem::status(prefix + "/bin/rumo");
  EXPECT_TRUE(std::filesystem::is_regular_file(program));
  // A bitwise test: mode 0755 leaves the owner's execute bit, 0644 leaves none and fails.
  EXPECT_NE(program.permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/man/man1/rumo.1.gz"));
  // The page must be there compressed only; a plain copy beside it fails the test.
  EXPECT_FALSE(std::filesystem::exists(prefix + "/share/man/man1/rumo.1"));
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/doc/rumo/copyright"));
}

}  // namespace
