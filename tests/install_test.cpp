// `make install` puts the program, its manual page, its licence, its
// changelog and README where users look, all from files of the upstream
// tree; and the upstream tarball, as `make test` checked it, does the same
// alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/startup/command_line.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

const std::string kSource = RUMO_SOURCE_DIR;

// What `make install` put under `prefix`, against the sources it came from.
void expect_installed_from(const std::string& prefix, const std::string& sources) {
  const std::string program = prefix + "/bin/rumo";
  const auto status = std::filesystem::status(program);
  ASSERT_TRUE(std::filesystem::is_regular_file(status)) << program;
  EXPECT_NE(status.permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
  EXPECT_EQ(run_shell(shell_quote(program) + " --version").output, kVersionText);
  // The C++ runtime linked in, as RUMO_STATIC_RUNTIME is by default.
  const ShellResult needed = run_shell_with_errors("readelf -d " + shell_quote(program));
  ASSERT_EQ(needed.status, 0) << needed.output;
  EXPECT_NE(needed.output.find("(NEEDED)"), std::string::npos) << needed.output;
  EXPECT_EQ(needed.output.find("libstdc++"), std::string::npos) << needed.output;

  const std::string docs = prefix + "/share/doc/rumo/";
  EXPECT_EQ(unzipped(prefix + "/share/man/man1/rumo.1.gz"), read_file(sources + "/doc/rumo.1"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/share/man/man1/rumo.1"));
  EXPECT_EQ(read_file(docs + "copyright"), read_file(sources + "/LICENSE"));
  EXPECT_EQ(unzipped(docs + "changelog.gz"), read_file(sources + "/NEWS"));
  EXPECT_EQ(read_file(docs + "README.md"), read_file(sources + "/README.md"));
}

TEST(Install, ProgramManualPageLicenceChangelogAndReadmeInTheUsualPlaces) {
  const TempFolder folder;
  const std::string& prefix = folder.path();
  const ShellResult installed = run_shell_with_errors("cmake --install " + shell_quote(RUMO_BUILD_DIR) + " --prefix " +
                                                      shell_quote(prefix) + " >/dev/null");
  ASSERT_EQ(installed.status, 0) << installed.output;
  expect_installed_from(prefix, kSource);
}

// `make test` unpacks the upstream tarball of `make package` alone, builds
// it, runs its `make check` and its `make install` there (the Makefile's
// upstream-check), and leaves `checked` only when all of them passed.
TEST(UpstreamTarball, UnpackedAloneItBuildsPassesItsChecksAndInstallsItsOwnFiles) {
  const char* build = getenv("RUMO_PACKAGE_BUILD");
  if (build == nullptr) GTEST_SKIP() << "RUMO_PACKAGE_BUILD names the folder of `make package`; make test sets it";
  const std::string upstream = std::string(build) + "/upstream";
  // "rumo 1.01" answers the version; the tarball is rumo_1.01.orig.tar.xz,
  // holding rumo-1.01/.
  const std::string version = lines_of(std::string(kVersionText)).front().substr(5);
  const std::string tarball = std::string(build) + "/rumo_" + version + ".orig.tar.xz";
  const std::string top = "rumo-" + version + "/";
  const ShellResult listed = run_shell_with_errors("tar -tJf " + shell_quote(tarball));
  ASSERT_EQ(listed.status, 0) << listed.output;
  for (const std::string& file : lines_of(listed.output)) {
    EXPECT_TRUE(file.starts_with(top)) << file;
    EXPECT_FALSE(file.starts_with(top + "debian/") || file.starts_with(top + ".git/")) << file;
  }
  ASSERT_TRUE(std::filesystem::exists(upstream + "/checked"))
      << "the tarball's own checks did not pass, or `make test` did not run them: " << upstream;
  expect_installed_from(upstream + "/installed/usr", upstream + "/" + top);
}

}  // namespace
}  // namespace rumo::testing
