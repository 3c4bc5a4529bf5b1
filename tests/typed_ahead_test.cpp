// What is typed ahead, in one write as a paste or a fast typist sends it,
// reaches the program it was typed for: each tick of rumo takes one key,
// and the rest stays in the terminal for the program that reads it next.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/screen/escape_sequences.h"
#include "pty_child.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// The saddle of the lone cycle, the first frame of the figure.
const std::string kFirstFrame = "_\uFF61\uFF61_";
const std::string kBanner = "RUMO v1.01 by VELTA";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

class TypedAhead : public TempDir {
 protected:
  ChildOptions options() const {
    ChildOptions o;
    o.env["COMSPEC"] = "/bin/sh";
    o.env["PATH"] = bin_ + ":/usr/bin:/bin";
    return o;
  }
  void write_script(const std::string& name, const std::string& body) const {
    const std::string path = bin_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
  }
  void SetUp() override { std::filesystem::create_directories(bin_); }

  std::string bin_ = dir_ + "/bin";
};

TEST_F(TypedAhead, TheProgramAfterRumoReadsWhatFollowedTheKeyThatEndedIt) {
  ChildOptions o = options();
  o.args = {"-c", std::string(tested_rumo()) + "; IFS= read -r line; printf 'got:%s|' \"$line\""};
  PtyChild shell("/bin/sh", o);
  ASSERT_TRUE(shell.read_until(kFirstFrame));
  shell.write("xsecret\r");
  ASSERT_TRUE(shell.read_until("got:secret|")) << ::testing::PrintToString(shell.output());
  EXPECT_TRUE(exited_with(shell.wait_exit(), 0));
}

TEST_F(TypedAhead, TheCommandLineReadsWhatFollowedTheKeyThatRanIt) {
  const std::string runs = dir_ + "/runs";
  ChildOptions o = options();
  o.args = {"IFS= read -r line; echo \"got:$line\" >> " + shell_quote(runs)};
  PtyChild rumo(tested_rumo(), o);
  ASSERT_TRUE(rumo.read_until(kFirstFrame));
  const std::size_t before = rumo.output().size();
  rumo.write("ahello\r");
  ASSERT_TRUE(rumo.wait_for([&] { return read_file(runs) == "got:hello\n"; })) << read_file(runs);
  // The scene set up again, then the clock line, which goes out after the
  // first tick since the command has looked for a key.
  ASSERT_TRUE(rumo.read_until(kClearScreen, before)) << ::testing::PrintToString(rumo.output().substr(before));
  const std::size_t handed_over = rumo.output().find(kClearScreen, before);
  ASSERT_TRUE(rumo.read_until(kStripCharacter, handed_over));
  ASSERT_TRUE(rumo.read_until("\x1b[1;1H", handed_over)) << ::testing::PrintToString(rumo.output().substr(before));
  EXPECT_EQ(read_file(runs), "got:hello\n");
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
}

TEST_F(TypedAhead, ALetterAfterACursorKeyActsOnceOasysHasEnded) {
  write_script("OASYS", "printf 'oasys-ran|'\n");
  PtyChild rumo(tested_rumo(), options());
  ASSERT_TRUE(rumo.read_until(kFirstFrame));
  rumo.write("\x1b[Ax");
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 0));
  const std::string& out = rumo.output();
  EXPECT_EQ(count(out, "oasys-ran|"), 1u) << ::testing::PrintToString(out);
  EXPECT_LT(out.find("oasys-ran|"), out.rfind(kBanner)) << ::testing::PrintToString(out);
}

}  // namespace
}  // namespace rumo::testing
