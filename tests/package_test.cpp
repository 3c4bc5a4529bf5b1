// The Debian package that `make package` makes, as a user's machine gets it:
// looked at with Debian's own tools and unpacked into a folder of its own,
// never onto this machine.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "platform/commands/command_line.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// Debian's archive tracks a first package by the bug that asked for it; this
// one is not uploaded there, so there is no such bug for its changelog to close.
constexpr const char* kKeptLintianTags = "initial-upload-closes-no-bugs";

struct Ran {
  int status;
  std::string output;  // standard output and standard error
};

Ran run(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, "cannot run: " + command};
  std::string output;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = getenv("RUMO_PACKAGE_BUILD");
    if (build == nullptr) GTEST_SKIP() << "RUMO_PACKAGE_BUILD names the build folder of `make package`; make test sets it";
    architecture_ = first_line(run("dpkg --print-architecture").output);
    // Debian's own file name: package_version_architecture.deb.
    deb_ = std::string(build) + "/" + RUMO_PACKAGE_NAME + "_" + RUMO_PACKAGE_VERSION + "_" + architecture_ + ".deb";
    ASSERT_TRUE(std::filesystem::is_regular_file(deb_)) << deb_;
    char t[] = "/tmp/rumo-package-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    root_ = t;
  }
  void TearDown() override {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::string field(const std::string& name) const {
    return first_line(run("dpkg-deb -f " + shell_quote(deb_) + " " + name).output);
  }
  void unpack() const {
    const Ran unpacked = run("dpkg-deb -x " + shell_quote(deb_) + " " + shell_quote(root_));
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  }

  std::string architecture_;
  std::string deb_;
  std::string root_;
};

TEST_F(Package, FieldsAgreeWithTheFileNameAndDependOnWhatTheProgramLinks) {
  EXPECT_EQ(field("Package"), RUMO_PACKAGE_NAME);
  EXPECT_EQ(field("Version"), RUMO_PACKAGE_VERSION);
  EXPECT_EQ(field("Architecture"), architecture_);
  // Computed from the binary: the C library, with the version its symbols need.
  EXPECT_NE(field("Depends").find("libc6 (>= "), std::string::npos) << field("Depends");
}

TEST_F(Package, UnpackedProgramAnswersTheVersionOfThePackage) {
  unpack();
  const Ran version = run(shell_quote(root_ + "/usr/bin/rumo") + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, kVersionText);
  const std::string package_version = field("Version");
  EXPECT_EQ(version.output, "rumo " + package_version.substr(0, package_version.rfind('-')) + "\n");
}

TEST_F(Package, UnpackedManualPageReadsWithoutWarnings) {
  unpack();
  const Ran page = run("MANWIDTH=80 man --warnings -l " + shell_quote(root_ + "/usr/share/man/man1/rumo.1.gz"));
  EXPECT_EQ(page.status, 0) << page.output;
  EXPECT_EQ(page.output.find("warning"), std::string::npos) << page.output;
  EXPECT_NE(page.output.find("rumo - a rider on a one-wheeled cycle"), std::string::npos) << page.output;
}

TEST_F(Package, LintianFindsNoErrorAndNoWarningButTheOnesKept) {
  const Ran lintian = run("lintian --fail-on error,warning --suppress-tags " + std::string(kKeptLintianTags) + " " +
                          shell_quote(deb_));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
}

}  // namespace
}  // namespace rumo::testing
