// The Debian package that `make package` makes, as a user's machine gets it:
// looked at with Debian's own tools and unpacked into a folder of its own,
// never onto this machine.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/commands/command_line.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

const std::string kReadme = std::string(RUMO_SOURCE_DIR) + "/README.md";

// With what it writes to standard error.
ShellResult run(const std::string& command) { return run_shell(command + " 2>&1"); }

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs of white space as single blanks, so that a text is found wherever
// lines were broken.
std::string one_line(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// The tags of the README's table of what lintian reports and why it stays.
std::set<std::string> readme_lintian_tags() {
  std::istringstream readme(read_file(kReadme));
  std::set<std::string> tags;
  bool in_table = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("| lintian tag |")) in_table = true;
    if (!in_table) continue;
    if (!line.starts_with("|")) break;
    std::smatch tag;
    if (std::regex_search(line, tag, std::regex("^\\| `([a-z0-9-]+)`"))) tags.insert(tag[1]);
  }
  return tags;
}

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = getenv("RUMO_PACKAGE_BUILD");
    if (build == nullptr) GTEST_SKIP() << "RUMO_PACKAGE_BUILD names the build folder of `make package`; make test sets it";
    architecture_ = first_line(run("dpkg --print-architecture").output);
    // Debian's own file name: package_version_architecture.deb.
    deb_ = std::string(build) + "/" + RUMO_PACKAGE_NAME + "_" + RUMO_PACKAGE_VERSION + "_" + architecture_ + ".deb";
    ASSERT_TRUE(std::filesystem::is_regular_file(deb_)) << deb_;
  }

  std::string field(const std::string& name) const {
    return first_line(run("dpkg-deb -f " + shell_quote(deb_) + " " + name).output);
  }
  void unpack() const {
    const ShellResult unpacked = run("dpkg-deb -x " + shell_quote(deb_) + " " + shell_quote(root_));
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  }

  std::string architecture_;
  std::string deb_;
  TempFolder folder_;
  const std::string& root_ = folder_.path();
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
  const ShellResult version = run(shell_quote(root_ + "/usr/bin/rumo") + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, kVersionText);
  const std::string package_version = field("Version");
  EXPECT_EQ(first_line(version.output), "rumo " + package_version.substr(0, package_version.rfind('-')));
}

TEST_F(Package, UnpackedManualPageReadsWithoutWarnings) {
  unpack();
  const ShellResult page = run("MANWIDTH=80 man --warnings -l " + shell_quote(root_ + "/usr/share/man/man1/rumo.1.gz"));
  EXPECT_EQ(page.status, 0) << page.output;
  EXPECT_EQ(page.output.find("warning"), std::string::npos) << page.output;
  EXPECT_NE(page.output.find("rumo - a rider on a one-wheeled cycle"), std::string::npos) << page.output;
}

// groff's own warnings, every kind of them, for the default device and for a
// UTF-8 terminal, and mandoc's checks, its advice on style included.
TEST_F(Package, UnpackedManualPageGivesGroffAndMandocNothingToWarnAbout) {
  unpack();
  const std::string page = "gzip -dc " + shell_quote(root_ + "/usr/share/man/man1/rumo.1.gz");
  for (const char* checker : {"groff -man -ww -z", "groff -man -ww -z -Tutf8 -k", "mandoc -Tlint"}) {
    const ShellResult checked = run(page + " | " + checker);
    EXPECT_EQ(checked.status, 0) << checker;
    EXPECT_EQ(checked.output, "") << checker;
  }
}

// Where the terminal cannot show Japanese, the message's meaning stands alone.
TEST_F(Package, UnpackedManualPageGivesTheMessageInEveryLocale) {
  unpack();
  const std::string meaning = "(in English: there is no environment variable \"COMSPEC\")";
  for (const auto& [locale, message] :
       {std::pair{"C", "a message in Japanese"}, std::pair{"C.UTF-8", "環境変数\"COMSPEC\"が有りません。"}}) {
    const ShellResult page = run(std::string("LC_ALL=") + locale + " MANWIDTH=200 man -l " +
                         shell_quote(root_ + "/usr/share/man/man1/rumo.1.gz"));
    EXPECT_EQ(page.status, 0) << locale;
    EXPECT_NE(one_line(page.output).find(std::string("writes ") + message + " " + meaning), std::string::npos)
        << locale << "\n"
        << page.output;
  }
}

TEST_F(Package, LintianReportsOnlyWhatTheReadmeListsWithItsReason) {
  const std::set<std::string> listed = readme_lintian_tags();
  EXPECT_FALSE(listed.empty()) << "no table of lintian tags in " << kReadme;
  const ShellResult lintian = run("lintian --pedantic -I -E " + shell_quote(deb_));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  std::set<std::string> reported;
  const std::regex tag_line("^[EWIPXCO]: " + std::string(RUMO_PACKAGE_NAME) + "[^:]*: ([a-z0-9-]+)");
  std::istringstream lines(lintian.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch tag;
    if (std::regex_search(line, tag, tag_line)) reported.insert(tag[1]);
  }
  EXPECT_EQ(reported, listed) << lintian.output;
}

// The file times in the package are the last commit's, so that the same
// commit gives the same bytes on every machine; SOURCE_DATE_EPOCH, where it
// is set, says otherwise.
TEST_F(Package, FileTimesAreTheLastCommits) {
  std::string expected;
  if (const char* epoch = getenv("SOURCE_DATE_EPOCH")) {
    expected = epoch;
  } else {
    const ShellResult commit = run("git -C " + shell_quote(RUMO_SOURCE_DIR) + " log -1 --format=%ct");
    if (commit.status != 0) GTEST_SKIP() << "no git history: " << commit.output;
    expected = first_line(commit.output);
  }
  unpack();
  for (const char* file : {"/usr/bin/rumo", "/usr/share/man/man1/rumo.1.gz", "/usr/share/doc/rumo/copyright"}) {
    struct stat unpacked = {};
    ASSERT_EQ(stat((root_ + file).c_str(), &unpacked), 0) << file;
    EXPECT_EQ(std::to_string(unpacked.st_mtime), expected) << file;
  }
}

// Another folder at another time: nothing of either may reach the package.
TEST_F(Package, AFreshBuildElsewhereGivesTheSameBytes) {
  const std::string again = root_ + "/build";
  const ShellResult built = run(std::string(kOwnMake) + " -C " + shell_quote(RUMO_SOURCE_DIR) +
                                " package PACKAGE_BUILD=" + shell_quote(again));
  ASSERT_EQ(built.status, 0) << built.output;
  const std::string deb_again = again + "/" + std::filesystem::path(deb_).filename().string();
  EXPECT_TRUE(read_file(deb_again) == read_file(deb_))
      << run("cmp " + shell_quote(deb_) + " " + shell_quote(deb_again)).output;
}

}  // namespace
}  // namespace rumo::testing
