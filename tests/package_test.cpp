// The Debian package that `make package` builds from debian/, as a user's
// machine gets it: looked at with Debian's own tools and unpacked into a
// folder of its own, never onto this machine; the package's sources, which
// say what LICENSE says and give one version; and `make package` on a
// machine that cannot build it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/startup/command_line.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

const std::string kSource = RUMO_SOURCE_DIR;
const std::string kGuide = kSource + "/doc/hacking.md";
const std::string kDebian = kSource + "/debian";
const std::string kChangelog = kDebian + "/changelog";
// Where the sources are an upstream tarball's, which leaves debian/ out.
const std::string kNoDebian = "no debian/ here, as in the upstream tarball";

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs of white space as single blanks, so that a text is found wherever
// lines were broken.
std::string one_line(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// A field of the latest entry of debian/changelog, as dpkg-buildpackage reads it.
// Standard error apart: perl warns there of a locale that is not generated.
std::string changelog_field(const std::string& name) {
  return first_line(run_shell("dpkg-parsechangelog -l " + shell_quote(kChangelog) + " -S" + name).output);
}

// The tags of the maintainer's guide's table of what lintian reports and why
// it stays.
std::set<std::string> listed_lintian_tags() {
  std::set<std::string> tags;
  bool in_table = false;
  for (const std::string& line : lines_of(read_file(kGuide))) {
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
    if (build == nullptr) GTEST_SKIP() << "RUMO_PACKAGE_BUILD names the folder of `make package`; make test sets it";
    name_ = changelog_field("Source");
    version_ = changelog_field("Version");
    ASSERT_NE(name_, "") << kChangelog;
    ASSERT_NE(version_, "") << kChangelog;
    architecture_ = first_line(run_shell_with_errors("dpkg --print-architecture").output);
    // Debian's own file names: package_version_architecture.deb, and the
    // .changes of the build beside it.
    const std::string stem = std::string(build) + "/" + name_ + "_" + version_ + "_" + architecture_;
    deb_ = stem + ".deb";
    changes_ = stem + ".changes";
    ASSERT_TRUE(std::filesystem::is_regular_file(deb_)) << deb_;
  }

  std::string field(const std::string& name) const {
    return first_line(run_shell_with_errors("dpkg-deb -f " + shell_quote(deb_) + " " + name).output);
  }
  void unpack() const {
    const ShellResult unpacked = run_shell_with_errors("dpkg-deb -x " + shell_quote(deb_) + " " + shell_quote(root_));
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  }

  std::string name_;
  std::string version_;
  std::string architecture_;
  std::string deb_;
  std::string changes_;
  TempFolder folder_;
  const std::string& root_ = folder_.path();
};

TEST_F(Package, FieldsAgreeWithTheFileNameAndDependOnWhatTheProgramLinks) {
  EXPECT_EQ(field("Package"), name_);
  EXPECT_EQ(field("Version"), version_);
  EXPECT_EQ(field("Architecture"), architecture_);
  // Computed from the binary: the C library and the shared C++ runtime, which
  // the package links, each with the version its symbols need.
  for (const char* library : {"libc6 (>= ", "libstdc++6 (>= "}) {
    EXPECT_NE(field("Depends").find(library), std::string::npos) << field("Depends");
  }
}

// The guide's figure is the package's own, so that it cannot drift from it.
TEST_F(Package, TheGuideGivesTheSizeItInstalls) {
  std::smatch size;
  const std::string guide = one_line(read_file(kGuide));
  ASSERT_TRUE(std::regex_search(guide, size, std::regex("The package installs ([0-9]+) KiB"))) << kGuide;
  EXPECT_EQ(size[1].str(), field("Installed-Size")) << kGuide;
}

TEST_F(Package, UnpackedProgramAnswersTheVersionOfThePackage) {
  unpack();
  const ShellResult version = run_shell_with_errors(shell_quote(root_ + "/usr/bin/rumo") + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, kVersionText);
  EXPECT_EQ(first_line(version.output), "rumo " + version_.substr(0, version_.rfind('-')));
}

TEST_F(Package, UnpackedManualPageReadsWithoutWarnings) {
  unpack();
  const ShellResult page =
      run_shell_with_errors("MANWIDTH=80 man --warnings -l " + shell_quote(root_ + "/usr/share/man/man1/rumo.1.gz"));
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
    const ShellResult checked = run_shell_with_errors(page + " | " + checker);
    EXPECT_EQ(checked.status, 0) << checker;
    EXPECT_EQ(checked.output, "") << checker;
  }
}

// The upstream tree's README and changelog, and Debian's copyright and
// changelog.
TEST_F(Package, UnpackedDocumentsAreTheReadmeAndBothChangelogs) {
  unpack();
  const std::string docs = root_ + "/usr/share/doc/rumo/";
  EXPECT_EQ(unzipped(docs + "README.md.gz"), read_file(kSource + "/README.md"));
  EXPECT_EQ(unzipped(docs + "changelog.gz"), read_file(kSource + "/NEWS"));
  EXPECT_EQ(unzipped(docs + "changelog.Debian.gz"), read_file(kChangelog));
  EXPECT_EQ(read_file(docs + "copyright"), read_file(kDebian + "/copyright"));
}

// Where the terminal cannot show Japanese, the message's meaning stands alone.
TEST_F(Package, UnpackedManualPageGivesTheMessageInEveryLocale) {
  unpack();
  const std::string meaning = "(in English: there is no environment variable \"COMSPEC\")";
  for (const auto& [locale, message] : {
           std::pair{"C", "a message in Japanese"},
           std::pair{"C.UTF-8", "環境変数\"COMSPEC\"が有りません。"},
       }) {
    const ShellResult page = run_shell_with_errors(std::string("LC_ALL=") + locale + " MANWIDTH=200 man -l " +
                                                   shell_quote(root_ + "/usr/share/man/man1/rumo.1.gz"));
    EXPECT_EQ(page.status, 0) << locale;
    EXPECT_NE(one_line(page.output).find(std::string("writes ") + message + " " + meaning), std::string::npos)
        << locale << "\n"
        << page.output;
  }
}

// The tests that autopkgtest runs on the installed package, here on the
// unpacked one, first on PATH.
TEST_F(Package, InstalledPackageTestsPassOnTheUnpackedProgram) {
  unpack();
  std::vector<std::string> names;
  for (const std::string& line : lines_of(read_file(kSource + "/debian/tests/control"))) {
    if (!line.starts_with("Tests:")) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string name; words >> name;) names.push_back(name);
  }
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const TempFolder scratch;
    const ShellResult passed = run_shell_with_errors("PATH=" + shell_quote(root_ + "/usr/bin") +
                                                     ":\"$PATH\" AUTOPKGTEST_TMP=" + shell_quote(scratch.path()) + " " +
                                                     shell_quote(kSource + "/debian/tests/" + name));
    EXPECT_EQ(passed.status, 0) << name << "\n" << passed.output;
    EXPECT_EQ(passed.output, "") << name;
  }
}

// On the .changes, which names the .deb, its debug symbols' package and the
// build's record.
TEST_F(Package, LintianReportsOnlyWhatTheGuideListsWithItsReason) {
  const std::set<std::string> listed = listed_lintian_tags();
  EXPECT_FALSE(listed.empty()) << "no table of lintian tags in " << kGuide;
  const ShellResult lintian = run_shell_with_errors("lintian --pedantic -I -E " + shell_quote(changes_));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  std::set<std::string> reported;
  const std::regex tag_line("^[EWIPXCO]: " + name_ + "[^:]*: ([a-z0-9-]+)");
  for (const std::string& line : lines_of(lintian.output)) {
    std::smatch tag;
    if (std::regex_search(line, tag, tag_line)) reported.insert(tag[1]);
  }
  EXPECT_EQ(reported, listed) << lintian.output;
}

// dpkg-buildpackage takes SOURCE_DATE_EPOCH from the latest changelog entry
// unless it is set already, and every file time in the package is that one,
// so that the same sources give the same bytes on every machine.
TEST_F(Package, FileTimesAreTheLatestChangelogEntrys) {
  const char* epoch = getenv("SOURCE_DATE_EPOCH");
  const std::string expected = epoch != nullptr ? epoch : changelog_field("Timestamp");
  ASSERT_NE(expected, "");
  unpack();
  for (const char* file : {"/usr/bin/rumo",
                           "/usr/share/man/man1/rumo.1.gz",
                           "/usr/share/doc/rumo/copyright",
                           "/usr/share/doc/rumo/changelog.Debian.gz",
                           "/usr/share/doc/rumo/changelog.gz",
                           "/usr/share/doc/rumo/README.md.gz"}) {
    struct stat unpacked = {};
    ASSERT_EQ(stat((root_ + file).c_str(), &unpacked), 0) << file;
    EXPECT_EQ(std::to_string(unpacked.st_mtime), expected) << file;
  }
}

// Another folder at another time: nothing of either may reach the package.
// Nor may the in-memory tests, which `make test` leaves out of the first
// build (nocheck) and this one builds and runs, as a distribution's does.
TEST_F(Package, AFreshBuildElsewhereRunsItsTestsAndGivesTheSameBytes) {
  const std::string again = root_ + "/build";
  const ShellResult built =
      run_shell_with_errors("DEB_BUILD_OPTIONS= " + std::string(kOwnMake) + " -C " + shell_quote(kSource) +
                            " package PACKAGE_BUILD=" + shell_quote(again));
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_NE(built.output.find("100% tests passed"), std::string::npos) << built.output;
  const std::string deb_again = again + "/" + std::filesystem::path(deb_).filename().string();
  EXPECT_TRUE(read_file(deb_again) == read_file(deb_))
      << run_shell_with_errors("cmp " + shell_quote(deb_) + " " + shell_quote(deb_again)).output;
}

// Without Debian's dpkg-dev, `make package` says so before it writes
// anything: on PATH, every program of /usr/bin but dpkg-dev's.
TEST(MakePackage, WithoutDpkgDevStopsFirstAndNamesIt) {
  const TempFolder folder;
  const std::string bin = shell_quote(folder.path() + "/bin");
  const std::string build = folder.path() + "/package";
  const ShellResult shadowed =
      run_shell_with_errors("mkdir " + bin + " && cd " + bin +
                            " && ln -s /usr/bin/* . && dpkg -L dpkg-dev | sed -n 's|^/usr/bin/||p' | xargs rm" +
                            " && ! PATH=. command -v dpkg-buildpackage");
  ASSERT_EQ(shadowed.status, 0) << shadowed.output;
  const ShellResult made = run_shell_with_errors("PATH=" + bin + " " + kOwnMake + " -C " + shell_quote(kSource) +
                                                 " package PACKAGE_BUILD=" + shell_quote(build));
  EXPECT_NE(made.status, 0);
  EXPECT_NE(made.output.find("make package needs:\n  Debian's dpkg-dev"), std::string::npos) << made.output;
  EXPECT_FALSE(std::filesystem::exists(build)) << made.output;
}

// LICENSE is the licence's one text; the package's copyright file, in
// Debian's machine-readable format, and the answer to --version carry it.
class PackageSources : public ::testing::Test {
 protected:
  const std::vector<std::string> license_ = lines_of(read_file(kSource + "/LICENSE"));

  // LICENSE's line that begins with `start`.
  std::string license_line(const std::string& start) const {
    for (const std::string& line : license_) {
      if (line.starts_with(start)) return line;
    }
    return "";
  }
};

TEST_F(PackageSources, CopyrightFileHoldsTheCopyrightAndTermsOfLICENSE) {
  if (!std::filesystem::exists(kDebian)) GTEST_SKIP() << kNoDebian << ": `make install` installs LICENSE itself";
  const std::vector<std::string> copyright_ = lines_of(read_file(kDebian + "/copyright"));
  const std::string holder = license_line("Copyright ");
  ASSERT_NE(holder, "");
  EXPECT_NE(std::find(copyright_.begin(), copyright_.end(), "Copyright: " + holder.substr(holder.find(' ') + 1)),
            copyright_.end());
  // The terms: LICENSE's from their first line on, each line one blank in
  // and an empty one as " .", after the field that names the licence.
  auto line = std::find(copyright_.begin(), copyright_.end(), "License: Expat");
  ASSERT_NE(line, copyright_.end());
  std::vector<std::string> terms;
  for (++line; line != copyright_.end() && line->starts_with(" "); ++line) {
    terms.push_back(*line == " ." ? "" : line->substr(1));
  }
  const auto first_term = std::find_if(
      license_.begin(), license_.end(), [](const std::string& text) { return text.starts_with("Permission "); });
  ASSERT_NE(first_term, license_.end());
  EXPECT_EQ(terms, std::vector<std::string>(first_term, license_.end()));
}

TEST_F(PackageSources, VersionAnswerNamesTheCopyrightAndLicenceOfLICENSE) {
  const std::vector<std::string> answer = lines_of(std::string(kVersionText));
  ASSERT_GE(answer.size(), 3u);
  EXPECT_EQ(answer[1], license_line("Copyright "));
  // LICENSE begins with the licence's name: "MIT License".
  ASSERT_FALSE(license_.empty());
  const std::string name = license_.front().substr(0, license_.front().find(' '));
  EXPECT_TRUE(answer[2].starts_with("License " + name + ":")) << answer[2];
}

// CMakeLists.txt's project() holds the version, which --version answers;
// NEWS's latest release, the manual, the file names the README and the guide
// give, and debian/changelog's upstream version must be the same.
TEST_F(PackageSources, EveryVersionIsTheOneOfCMakeLists) {
  std::smatch found;
  const std::string cmake = read_file(kSource + "/CMakeLists.txt");
  ASSERT_TRUE(std::regex_search(cmake, found, std::regex("\nproject\\(rumo VERSION ([0-9.]+) "))) << "CMakeLists.txt";
  const std::string version = found[1];
  EXPECT_EQ(first_line(std::string(kVersionText)), "rumo " + version);
  EXPECT_TRUE(first_line(read_file(kSource + "/NEWS")).starts_with("rumo " + version + ", ")) << "NEWS";
  // Every version named in the manual, its header's included, and every
  // file name of a package or a tarball in the README and the guide:
  // rumo_1.01-1_amd64.deb, rumo_1.01.orig.tar.xz.
  for (const auto& [file, named] : {std::pair{"/doc/rumo.1", "rumo ([0-9]+\\.[0-9]+)"},
                                    std::pair{"/README.md", "rumo_([0-9.]+)[-.]"},
                                    std::pair{"/doc/hacking.md", "rumo_([0-9.]+)[-.]"}}) {
    const std::string text = read_file(kSource + file);
    const std::regex name(named);
    int names = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), name); match != std::sregex_iterator(); ++match) {
      EXPECT_EQ((*match)[1].str(), version) << file << ": " << match->str();
      ++names;
    }
    EXPECT_GT(names, 0) << file;
  }
  if (!std::filesystem::exists(kDebian)) GTEST_SKIP() << kNoDebian << ", nor its changelog's version";
  const std::string debian = changelog_field("Version");
  EXPECT_EQ(debian.substr(0, debian.rfind('-')), version) << kChangelog;
}

}  // namespace
}  // namespace rumo::testing
