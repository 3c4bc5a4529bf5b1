// `cmake --install` puts the program and its manual page where users look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

TEST(Install, ProgramAndManualPageInTheUsualPlaces) {
  char t[] = "/tmp/rumo-install-XXXXXX";
  const std::string prefix = mkdtemp(t);
  const std::string command = std::string("cmake --install '") + RUMO_BUILD_DIR + "' --prefix '" + prefix + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto program = std::filesystem::status(prefix + "/bin/rumo");
  EXPECT_TRUE(std::filesystem::is_regular_file(program));
  EXPECT_NE(program.permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/man/man1/rumo.1"));
  std::filesystem::remove_all(prefix);
}

}  // namespace
