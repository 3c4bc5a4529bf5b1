// What is typed ahead, in one write as a paste or a fast typist sends it,
// reaches the program it was typed for: each tick of rumo takes one key,
// and the rest stays in the terminal for the program that reads it next;
// so it does on a terminal that never answers the width probe, on one that
// answers late and on one that takes rumo's output slowly. What the terminal
// sent rumo after the key, answers and the pointer's reports, reaches no one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/screen/escape_sequences.h"
#include "pty_child.h"
#include "scene_texts.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// The saddle of the lone cycle, the first frame of the figure.
const std::string kFirstFrame = "_\uFF61\uFF61_";
// After the start: past the time the width probe's answers are awaited,
// a second after their deadline.
constexpr double kPastTheAnswers = 2.0;

// The banner came once the terminal was given back.
bool banner_last(const std::string& out) {
  const std::size_t given_back = out.rfind(kAlternateScreenOff);
  return given_back != std::string::npos && out.find(kBanner, given_back) != std::string::npos;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

// rumo with `options`, then a shell's `read` of a line, which it prints as
// "got:LINE|".
std::vector<std::string> rumo_then_read(const std::string& options = "") {
  return {"-c", std::string(tested_rumo()) + " " + options + "; IFS= read -r line; printf 'got:%s|' \"$line\""};
}

class TypedAheadFixture : public TempDir {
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

class TypedAhead : public TypedAheadFixture {};

// How the terminal answers the width probe, and when the keys come.
struct ProbeCase {
  const char* name;
  int answer_width;  // 0: never
  double typed_at;   // seconds after the start, or 0: once the first frame is shown
};

class TypedAheadOn : public TypedAheadFixture, public ::testing::WithParamInterface<ProbeCase> {
 protected:
  ChildOptions options() const {
    ChildOptions o = TypedAheadFixture::options();
    o.answer_width = GetParam().answer_width;
    return o;
  }
  void type_when_due(ChildSession& session, const std::string& keys) const {
    ASSERT_TRUE(session.read_until(kFirstFrame));
    const double at = session.exec_at() + GetParam().typed_at;
    ASSERT_TRUE(session.wait_for([&] { return monotonic_seconds() >= at; }));
    session.write(keys);
  }
};

TEST_P(TypedAheadOn, TheProgramAfterRumoReadsWhatFollowedTheKeyThatEndedIt) {
  ChildOptions o = options();
  o.args = rumo_then_read();
  PtyChild shell("/bin/sh", o);
  type_when_due(shell, "xsecret\r");
  ASSERT_TRUE(shell.read_until("got:")) << ::testing::PrintToString(shell.output());
  EXPECT_TRUE(shell.read_until("got:secret|")) << ::testing::PrintToString(shell.output());
  EXPECT_TRUE(exited_with(shell.wait_exit(), 0));
}

TEST_P(TypedAheadOn, TheCommandLineReadsWhatFollowedTheKeyThatRanIt) {
  const std::string runs = dir_ + "/runs";
  ChildOptions o = options();
  o.args = {"echo ran >> " + shell_quote(runs) + "; IFS= read -r line; echo \"got:$line\" >> " + shell_quote(runs)};
  PtyChild rumo(tested_rumo(), o);
  type_when_due(rumo, "ahello\r");
  const std::size_t before = rumo.output().size();
  ASSERT_TRUE(rumo.wait_for([&] { return read_file(runs) == "ran\ngot:hello\n"; })) << read_file(runs);
  // The scene set up again, then the clock line, which goes out after the
  // first tick since the command has looked for a key.
  ASSERT_TRUE(rumo.read_until(kClearScreen, before)) << ::testing::PrintToString(rumo.output().substr(before));
  const std::size_t handed_over = rumo.output().find(kClearScreen, before);
  ASSERT_TRUE(rumo.read_until(kStripCharacter, handed_over));
  ASSERT_TRUE(rumo.read_until("\x1b[1;1H", handed_over)) << ::testing::PrintToString(rumo.output().substr(before));
  EXPECT_EQ(read_file(runs), "ran\ngot:hello\n");
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
}

const ProbeCase kProbes[] = {
    {"AnsweredAtOnce", 2, 0},
    // A serial console, a recorder, a terminal inside an editor.
    {"NeverAnswered", 0, kPastTheAnswers},
};

INSTANTIATE_TEST_SUITE_P(Probes, TypedAheadOn, ::testing::ValuesIn(kProbes),
                         [](const auto& p) { return std::string(p.param.name); });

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

// Typed before rumo started, so that the terminal holds it when it starts:
// the answers to a probe would come behind it, and rumo asks nothing.
TEST_F(TypedAhead, KeysTypedBeforeTheStartAreNotTakenWithTheProbesAnswers) {
  ChildOptions o = options();
  o.args = {"-c", "IFS= read -r go; " + rumo_then_read()[1]};
  PtyChild shell("/bin/sh", o);
  shell.write("go\rxsecret\r");
  ASSERT_TRUE(shell.read_until("got:")) << ::testing::PrintToString(shell.output());
  EXPECT_TRUE(shell.read_until("got:secret|")) << ::testing::PrintToString(shell.output());
  EXPECT_EQ(shell.probe_requests(), 0u);
}

// An ssh far away: the answers come 300 ms after they were asked for, the
// key that ends rumo before them. What was typed after it is taken out with
// them; nothing of them is left for the shell.
TEST_F(TypedAhead, AnswersThatComeLateNeverReachTheShell) {
  ChildOptions o = options();
  o.answer_width = 0;
  o.args = rumo_then_read();
  PtyChild shell("/bin/sh", o);
  ASSERT_TRUE(shell.read_until(kCursorReportRequest));
  const double asked = monotonic_seconds();
  ASSERT_TRUE(shell.wait_for([&] { return monotonic_seconds() >= asked + 0.05; }));
  shell.write("qhello\r");
  ASSERT_TRUE(shell.wait_for([&] { return monotonic_seconds() >= asked + 0.3; }));
  std::string answers;
  for (std::size_t i = 0; i < shell.probe_requests(); ++i) answers += "\x1b[2;3R";
  shell.write(answers);
  ASSERT_TRUE(shell.read_until(kBanner)) << ::testing::PrintToString(shell.output());
  shell.write("typed at the prompt\r");
  ASSERT_TRUE(shell.read_until("got:")) << ::testing::PrintToString(shell.output());
  EXPECT_TRUE(shell.read_until("got:typed at the prompt|")) << ::testing::PrintToString(shell.output());
}

// rumo --mouse, ended by the pointer: the terminal sent more reports before
// it took in their end, and answers the cursor request rumo sent right
// behind it after them, or never. Without the probe, that request is the
// only one.
class PointerReportsAfterTheEnd : public TypedAheadFixture, public ::testing::WithParamInterface<bool> {
 protected:
  ChildOptions options() const {
    ChildOptions o = TypedAheadFixture::options();
    o.env["RUMO_AMBIGUOUS_WIDTH"] = "1";
    o.answer_width = 0;
    return o;
  }
  // The first report, then, once the reports' end has gone out, the rest
  // and the answer, where the terminal answers.
  void move_the_pointer(PtyChild& session) const {
    ASSERT_TRUE(session.read_until(kFirstFrame));
    const std::size_t from = session.output().size();
    session.write("\x1b[<35;40;12M");
    ASSERT_TRUE(session.read_until(kPointerReportsOff, from));
    session.write("\x1b[<35;41;12M\x1b[<35;41;13M\x1b[M#J.");
    if (GetParam()) session.write("\x1b[12;40R");
  }
};

TEST_P(PointerReportsAfterTheEnd, NeverReachTheShell) {
  ChildOptions o = options();
  o.args = rumo_then_read("--mouse");
  PtyChild shell("/bin/sh", o);
  move_the_pointer(shell);
  ASSERT_TRUE(shell.read_until(kBanner)) << ::testing::PrintToString(shell.output());
  shell.write("typed at the prompt\r");
  ASSERT_TRUE(shell.read_until("got:")) << ::testing::PrintToString(shell.output());
  EXPECT_TRUE(shell.read_until("got:typed at the prompt|")) << ::testing::PrintToString(shell.output());
  EXPECT_TRUE(exited_with(shell.wait_exit(), 0));
}

// The command line reads what is typed once it has the terminal.
TEST_P(PointerReportsAfterTheEnd, NeverReachTheCommandLine) {
  ChildOptions o = options();
  o.args = {"--mouse", "IFS= read -r line; echo \"got:$line|\""};
  PtyChild rumo(tested_rumo(), o);
  move_the_pointer(rumo);
  ASSERT_TRUE(rumo.wait_for([&] { return !is_raw(rumo.settings()); }));
  rumo.write("hello\r");
  ASSERT_TRUE(rumo.read_until("got:")) << ::testing::PrintToString(rumo.output());
  EXPECT_TRUE(rumo.read_until("got:hello|")) << ::testing::PrintToString(rumo.output());
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
}

INSTANTIATE_TEST_SUITE_P(Terminals, PointerReportsAfterTheEnd, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Answering" : "NeverAnswering"; });

// A terminal that takes rumo's output slowly (a slow line, a lagging ssh
// client): unpaced, rumo fills what it holds at once, and then every send
// waits for room when the keys come.
class SlowTerminal : public TypedAheadFixture {
 protected:
  ChildOptions options() const {
    ChildOptions o = TypedAheadFixture::options();
    o.env["RUMO_TICKS_PER_SECOND"] = "0";
    o.env["RUMO_AMBIGUOUS_WIDTH"] = "1";
    return o;
  }
  // Once it has filled the terminal and sleeps in a send.
  static void fill(PtyChild& rumo) {
    ASSERT_TRUE(rumo.read_until(kStripCharacter));
    ASSERT_TRUE(rumo.wait_for_unread_output(4000));
    ASSERT_TRUE(rumo.wait_until_asleep());
  }
};

// The first key is rumo's, and the rest stays for the shell: a "b" and the
// line end.
TEST_F(SlowTerminal, TakesOnlyTheFirstKey) {
  PtyChild rumo(tested_rumo(), options());
  fill(rumo);
  rumo.write("ab\r");
  EXPECT_TRUE(exited_with(rumo.wait_exit_unread(), 0));
  EXPECT_EQ(rumo.unread_input(), 2);
  EXPECT_TRUE(banner_last(rumo.output())) << ::testing::PrintToString(rumo.output());
}

// A Ctrl-C behind a key waits for that key's action, which here ends rumo.
TEST_F(SlowTerminal, KeepsTheKeysInOrder) {
  PtyChild rumo(tested_rumo(), options());
  fill(rumo);
  rumo.write("a\x03");
  EXPECT_TRUE(exited_with(rumo.wait_exit_unread(), 0));
  EXPECT_TRUE(banner_last(rumo.output())) << ::testing::PrintToString(rumo.output());
  EXPECT_EQ(rumo.output().find("^C"), std::string::npos);
}

// Its first byte found by the send, the rest of an arrow key still makes
// one key with it, however long the send waited.
TEST_F(SlowTerminal, TakesAnArrowKeyWhole) {
  const std::string ran = dir_ + "/ran";
  write_script("OASYS", "echo oasys >> " + shell_quote(ran) + "\n");
  ChildOptions o = options();
  o.args = {"echo command >> " + shell_quote(ran)};
  PtyChild rumo(tested_rumo(), o);
  fill(rumo);
  const std::size_t before = rumo.bytes_read();
  rumo.write("\x1b[A");
  ASSERT_TRUE(rumo.wait_for([&] { return read_file(ran) == "oasys\n"; })) << read_file(ran);
  // Set up again after OASYS, and a tick after that.
  ASSERT_TRUE(rumo.read_until(kClearScreen, before)) << ::testing::PrintToString(rumo.output().substr(before));
  const std::size_t handed_over = rumo.output().find(kClearScreen, before);
  ASSERT_TRUE(rumo.read_until(kStripCharacter, handed_over));
  ASSERT_TRUE(rumo.read_until("\x1b[1;1H", handed_over));
  EXPECT_EQ(read_file(ran), "oasys\n");
  rumo.signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
}

}  // namespace
}  // namespace rumo::testing
