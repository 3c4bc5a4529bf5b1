// The terminal rumo runs on is shared with the shell and the rest of its
// job: its open file description, its foreground and what is typed on it.
// rumo leaves each as it found it, whatever name the terminal came under.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/screen/escape_sequences.h"
#include "polling.h"
#include "pty_child.h"
#include "screen_picture.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::seconds;

// The interpreter of the commands that a stop lands on. Their loops start
// `sleep` again and again; dash starts each with vfork, and a stop that
// comes between the vfork and the exec stops the child while the shell waits
// for it in the kernel, where no stop reaches the shell: the command's group
// never stops whole, and nothing tells rumo of it. bash forks.
constexpr char kForkingInterpreter[] = "/bin/bash";

TmuxOptions slow_run() {
  TmuxOptions options;
  options.env = {{"RUMO_TICKS_PER_SECOND", "2"}, {"COMSPEC", kForkingInterpreter}};
  return options;
}

// How the open file description is left for the program run next.
struct FlagsCase {
  const char* name;
  bool job_control;
  std::string suffix;  // e.g. a redirection of standard input
  std::function<void(const TmuxSession&)> act;
  int status;
};

class DescriptionFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(DescriptionFlags, AreAsFoundForTheProgramRunNext) {
  const FlagsCase& c = GetParam();
  TmuxOptions options = slow_run();
  options.job_control = c.job_control;
  options.suffix = c.suffix;
  TmuxSession session(options);
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  c.act(session);
  EXPECT_EQ(session.wait_for_exit(), c.status);
  EXPECT_FALSE(session.nonblocking_after());
}

void stray_continue(const TmuxSession& session) {
  session.signal_rumo(SIGCONT);
  session.send_keys({"x"});
}

void stop_and_continue(const TmuxSession& session) {
  session.signal_rumo(SIGSTOP);
  session.signal_rumo(SIGCONT);
  session.send_keys({"x"});
}

// Keys from elsewhere, so that Ctrl-Z is the terminal's: stopped, sent to the
// background, where it stops again for the terminal, then brought back.
void stop_background_foreground(const TmuxSession& session) {
  session.send_keys({"C-z"});
  ASSERT_TRUE(session.wait_for([&] { return session.stops() == 1; }));
  session.background_job();
  ASSERT_TRUE(session.wait_for([&] { return session.stops() == 2; }));
  session.clear_in_shell();
  session.continue_job();
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing, seconds(20))));
  session.signal_rumo(SIGTERM);
}

void kill_outright(const TmuxSession& session) { session.signal_rumo(SIGKILL); }

const FlagsCase kFlagTriggers[] = {
    {"StrayContinue", false, "", stray_continue, 0},
    {"StopAndContinue", false, "", stop_and_continue, 0},
    {"StopBackgroundForeground", true, "</dev/null", stop_background_foreground, 128 + SIGTERM},
    {"Sigkill", false, "", kill_outright, 128 + SIGKILL},
};

INSTANTIATE_TEST_SUITE_P(Triggers, DescriptionFlags, ::testing::ValuesIn(kFlagTriggers),
                         [](const auto& p) { return std::string(p.param.name); });

// The job starts writing once rumo has drawn its scene.
TEST(SharedTerminal, AJobWritingBesideRumoIsNeverRefused) {
  TmuxOptions options = slow_run();
  options.prefix =
      "( while [ ! -e write-now ]; do sleep 0.02; done; head -c 3000000 /dev/zero | tr '\\0' . ;"
      " echo $? > writer.status ) &";
  TmuxSession session(options);
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  std::ofstream(session.dir() + "/write-now");
  const std::string status = session.dir() + "/writer.status";
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(status); }, seconds(60)));
  EXPECT_EQ(read_file(status), "0\n");
  EXPECT_TRUE(session.running());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

// The same terminal under other names, or standard output elsewhere: the
// signal keys stay keys.
struct NameCase {
  const char* name;
  std::function<void(const std::string& dir)> arrange;
};

struct KeyCase {
  const char* name;
  const char* key;
};

class TerminalNames : public TempDir, public ::testing::WithParamInterface<std::tuple<NameCase, KeyCase>> {};

TEST_P(TerminalNames, KeepTheSignalKeysKeys) {
  const auto& [start, key] = GetParam();
  ChildOptions options;
  options.answer_width = 0;
  const std::string dir = dir_;
  options.before = [&] { start.arrange(dir); };
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.read_until("\x1b[8;9H"));
  rumo.write(key.key);
  // Ctrl-C is "^C", the others end rumo as a key without a command line does.
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 0)) << rumo.output();
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

void redirect(int fd, const char* path, int flags) {
  const int opened = open(path, flags, 0644);
  if (opened < 0) _exit(98);
  dup2(opened, fd);
  close(opened);
}

const NameCase kTerminalNames[] = {
    {"PipedStdout",
     [](const std::string&) {
       int fds[2];
       if (pipe(fds) != 0) _exit(98);
       dup2(fds[1], STDOUT_FILENO);
       close(fds[0]);
       close(fds[1]);
     }},
    {"StdoutToAFile",
     [](const std::string& dir) { redirect(STDOUT_FILENO, (dir + "/out").c_str(), O_WRONLY | O_CREAT); }},
    {"ClosedStdout", [](const std::string&) { close(STDOUT_FILENO); }},
    {"StdoutAsDevTty", [](const std::string&) { redirect(STDOUT_FILENO, "/dev/tty", O_WRONLY); }},
    {"StdinAsDevTty", [](const std::string&) { redirect(STDIN_FILENO, "/dev/tty", O_RDONLY); }},
    {"StdinWriteOnlyDevTty", [](const std::string&) { redirect(STDIN_FILENO, "/dev/tty", O_WRONLY); }},
};

const KeyCase kSignalKeys[] = {
    {"CtrlC", "\x03"},
    {"CtrlZ", "\x1a"},
    {"CtrlBackslash", "\x1c"},
};

INSTANTIATE_TEST_SUITE_P(Startups, TerminalNames,
                         ::testing::Combine(::testing::ValuesIn(kTerminalNames), ::testing::ValuesIn(kSignalKeys)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
                         });

// --- job control ----------------------------------------------------------

TmuxOptions job(std::vector<std::string> command_line = {}) {
  TmuxOptions options = slow_run();
  options.job_control = true;
  options.args = std::move(command_line);
  return options;
}

TEST(JobControl, AShellThatPutRumoInTheBackgroundKeepsTheTerminal) {
  TmuxSession session(job({"touch started; while [ ! -e done ]; do sleep 0.05; done"}));
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/started"); }));
  session.send_keys({"C-z"});
  ASSERT_TRUE(session.wait_for([&] { return session.stops() == 1; }));
  session.background_job();
  ASSERT_TRUE(session.wait_for([&] { return !session.stopped(); }));
  std::ofstream(session.dir() + "/done");
  // The command has ended: rumo, in the background, stops for the terminal.
  ASSERT_TRUE(session.wait_for([&] { return session.stops() == 2; }));
  EXPECT_FALSE(scene_is_showing(session.screen()));
  session.continue_job();
  EXPECT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

// `rumo &`: stopped for the terminal; `kill %1` sends SIGTERM and SIGCONT.
TEST(JobControl, StoppedInTheBackgroundItEndsAtTheSignalThatContinuesIt) {
  ChildOptions options;
  options.job = ChildOptions::Job::kBackground;
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.wait_for([&] { return rumo.job_stopped(); }));
  rumo.signal(SIGTERM);
  rumo.signal(SIGCONT);
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 128 + SIGTERM));
  // It never had the terminal: nothing was written, nothing changed.
  EXPECT_EQ(rumo.output(), "");
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

// A command stopped, by Ctrl-Z or by itself, stops rumo with it; `fg`
// continues both. With and without process descriptors.
struct StopCase {
  const char* name;
  bool process_descriptors;
  bool by_itself;
};

class CommandStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(CommandStops, StopRumoWithItAndFgContinuesBoth) {
  const StopCase& c = GetParam();
  TmuxOptions options = job({c.by_itself ? "touch started; kill -STOP $$; touch done"
                                         : "touch started; while [ ! -e done ]; do sleep 0.05; done"});
  if (!c.process_descriptors) options.prefix = std::string(REFUSE_SYSCALL) + " pidfd_open 38";  // ENOSYS
  TmuxSession session(options);
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/started"); }));
  if (!c.by_itself) session.send_keys({"C-z"});
  ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }));
  if (!c.by_itself) std::ofstream(session.dir() + "/done");
  session.continue_job();
  EXPECT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/done"); }));
  EXPECT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

const StopCase kCommandStops[] = {
    {"CtrlZ", true, false},
    {"ByItself", true, true},
    {"CtrlZWithoutProcessDescriptors", false, false},
    {"ByItselfWithoutProcessDescriptors", false, true},
};

INSTANTIATE_TEST_SUITE_P(Paths, CommandStops, ::testing::ValuesIn(kCommandStops),
                         [](const auto& p) { return std::string(p.param.name); });

// rumo run from an interactive shell, alone, in a pipeline or under a
// wrapper: Ctrl-Z during its command stops the whole job, the shell's
// prompt comes on the user's own screen and `jobs` says it is stopped, and
// `fg` brings the command back, then the animation.
struct ShellJobCase {
  const char* name;
  std::function<std::string(const std::string& rumo)> job;
};

class ShellJobs : public ::testing::TestWithParam<ShellJobCase> {};

TEST_P(ShellJobs, CtrlZDuringACommandStopsTheJobAndFgBringsItBack) {
  TmuxOptions options = slow_run();
  options.program = "bash";
  options.args = {"--norc", "--noprofile", "-i"};
  options.env["PS1"] = "$ ";
  TmuxSession session(options);
  ASSERT_TRUE(session.wait_for_text(1, "$"));
  session.send_literal(
      GetParam().job(shell_quote(tested_rumo()) + " 'touch started; while [ ! -e done ]; do sleep 0.05; done'"));
  session.send_keys({"Enter"});
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/started"); }));
  session.send_keys({"C-z"});
  const auto stopped =
      session.wait_for_screen([](const auto& s) { return joined(s).find("Stopped") != std::string::npos; });
  EXPECT_NE(joined(stopped).find("Stopped"), std::string::npos) << joined(stopped);
  EXPECT_FALSE(session.alternate_on());
  session.send_literal("clear; jobs");
  session.send_keys({"Enter"});
  EXPECT_TRUE(session.wait_for_text(1, "Stopped")) << joined(session.screen());
  session.send_literal("fg");
  session.send_keys({"Enter"});
  EXPECT_TRUE(session.wait_for([&] { return session.alternate_on(); }));
  std::ofstream(session.dir() + "/done");
  EXPECT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing))) << joined(session.screen());
  session.signal_rumo(SIGTERM);
}

const ShellJobCase kShellJobs[] = {
    {"Alone", [](const std::string& rumo) { return rumo; }},
    // The console's sequences, on standard output, go to the log.
    {"InAPipeline", [](const std::string& rumo) { return rumo + " | tee log >/dev/null"; }},
    {"UnderAWrapper", [](const std::string& rumo) { return "sh -c " + shell_quote(rumo + "; echo done"); }},
};

INSTANTIATE_TEST_SUITE_P(Jobs, ShellJobs, ::testing::ValuesIn(kShellJobs),
                         [](const auto& p) { return std::string(p.param.name); });

// After a command, which had the terminal's foreground, rumo takes it back
// from the background of a job-control shell: with SIGTTOU at its default,
// as a shell that does not ignore it gives it to its jobs, a try that let
// SIGTTOU in, or none at all, would stop rumo.
TEST(JobControl, TheForegroundIsTakenBackAfterACommandWithoutAStop) {
  TmuxOptions options = job({"touch ran"});
  // tmux starts its panes with SIGTTOU and SIGTTIN ignored.
  options.prefix = "env --default-signal=TTOU,TTIN";
  TmuxSession session(options);
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  const std::string strips = session.row(8);
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/ran"); }));
  // Set up again after the command: the strips a step on.
  const auto again = session.wait_for_screen([&](const auto& s) { return scene_is_showing(s) && s[7] != strips; });
  EXPECT_TRUE(scene_is_showing(again) && again[7] != strips) << joined(again);
  EXPECT_EQ(session.stops(), 0);
  EXPECT_FALSE(session.stopped());
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

// Where rumo cannot stop, a command that stops itself would hold the
// terminal, stopped, for good: it is continued, and rumo carries on once it
// has ended.
struct UnstoppableCase {
  const char* name;
  bool job_control;  // without, rumo's group in the pane is orphaned
  std::string prefix;
};

class UnstoppableRumo : public ::testing::TestWithParam<UnstoppableCase> {};

TEST_P(UnstoppableRumo, ContinuesACommandThatStopsItself) {
  const UnstoppableCase& c = GetParam();
  TmuxOptions options = job({"touch started; kill -STOP $$; touch done"});
  options.job_control = c.job_control;
  options.prefix = c.prefix;
  TmuxSession session(options);
  ASSERT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  session.send_keys({"x"});
  ASSERT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/started"); }));
  EXPECT_TRUE(session.wait_for([&] { return std::filesystem::exists(session.dir() + "/done"); }));
  EXPECT_TRUE(scene_is_showing(session.wait_for_screen(scene_is_showing)));
  EXPECT_EQ(session.stops(), 0);
  session.signal_rumo(SIGTERM);
  EXPECT_EQ(session.wait_for_exit(), 128 + SIGTERM);
}

const UnstoppableCase kUnstoppablePaths[] = {
    {"SigtstpIgnored", true, "sh -c 'trap \"\" TSTP; exec \"$@\"' sh"},
    {"OrphanedGroup", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Paths, UnstoppableRumo, ::testing::ValuesIn(kUnstoppablePaths),
                         [](const auto& p) { return std::string(p.param.name); });

// A stop of rumo that comes from outside during a command stops the
// command with it, and gives the user's screen back; a continue brings the
// command back on the alternate screen, and after it the animation, in raw
// mode whatever the shell left meanwhile.
class StoppedDuringACommand : public TempDir {
 protected:
  StoppedDuringACommand() {
    options_.job = ChildOptions::Job::kForeground;
    options_.env["COMSPEC"] = kForkingInterpreter;
    options_.args = {"echo $$ > " + shell_quote(pid_file_) + "; while [ ! -e " + shell_quote(go_) +
                     " ]; do sleep 0.05; done"};
  }
  // Runs the command and returns its interpreter's process.
  pid_t run_command(PtyChild& rumo) const {
    EXPECT_TRUE(rumo.read_until(kStripCharacter));
    rumo.write("x");
    EXPECT_TRUE(rumo.wait_for([&] { return lines_of(read_file(pid_file_)).size() == 1; }));
    return std::atoi(read_file(pid_file_).c_str());
  }
  // The job and the command, both stopped.
  static void stop(PtyChild& rumo, pid_t command) {
    rumo.signal(SIGTSTP);
    ASSERT_TRUE(rumo.wait_for([&] { return rumo.job_stopped(); }));
    EXPECT_TRUE(poll_until([&] { return state_of(command) == 'T'; }, seconds(2))) << "the command went on";
  }

  ChildOptions options_;
  std::string pid_file_ = dir_ + "/pid";
  std::string go_ = dir_ + "/go";
};

TEST_F(StoppedDuringACommand, TheAnimationComesBackInRawModeAfterIt) {
  PtyChild rumo(tested_rumo(), options_);
  const pid_t command = run_command(rumo);
  const std::size_t before = rumo.output().size();
  stop(rumo, command);
  // The user's screen, in the settings the shell would give it.
  EXPECT_TRUE(rumo.read_until(kAlternateScreenOff, before));
  rumo.set_settings(rumo.settings_before());
  rumo.signal(SIGCONT);
  ASSERT_TRUE(rumo.read_until(kTakeBytes, before));
  std::ofstream(go_).close();
  const std::size_t continued = rumo.output().size();
  ASSERT_TRUE(rumo.read_until(kStripCharacter, continued));
  EXPECT_TRUE(is_raw(rumo.settings()));
  rumo.signal(SIGTERM);
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 128 + SIGTERM));
}

// Stopped and continued during a command, rumo still switches back to the
// user's screen when a signal ends it during that command.
TEST_F(StoppedDuringACommand, ASignalAfterItStillGivesTheUsersScreenBack) {
  PtyChild rumo(tested_rumo(), options_);
  stop(rumo, run_command(rumo));
  rumo.signal(SIGCONT);
  ASSERT_TRUE(rumo.wait_for([&] { return !rumo.job_stopped(); }));
  const std::size_t before = rumo.output().size();
  rumo.signal(SIGTERM);
  EXPECT_TRUE(exited_with(rumo.wait_exit(), 128 + SIGTERM));
  EXPECT_NE(rumo.output().find(kAlternateScreenOff, before), std::string::npos)
      << ::testing::PrintToString(rumo.output().substr(before));
}

// Every signal that ends rumo reaches every process of a running command
// too, SIGHUP as itself and any other as SIGTERM, so that none outlives rumo;
// and the user's screen comes back.
struct PassedOnCase {
  const char* name;
  int signo;
  bool process_descriptors;
};

// rumo running a command that sleeps.
class SleepingCommand : public TempDir {
 protected:
  void start(bool process_descriptors = true) {
    ChildOptions options;
    options.env["COMSPEC"] = "/bin/sh";
    options.process_descriptors = process_descriptors;
    const std::string pid_file = dir_ + "/pid";
    rumo_.emplace(
        [pid_file](RealPlatform& p) {
          p.run_command("echo $$ > " + pid_file + ".new; mv " + pid_file + ".new " + pid_file +
                        "; sleep 30; echo done");
        },
        options);
    ASSERT_TRUE(rumo_->wait_for([&] { return std::filesystem::exists(pid_file); }));
    interpreter_ = std::stoi(lines_of(read_file(pid_file)).front());
    const std::string children =
        "/proc/" + std::to_string(interpreter_) + "/task/" + std::to_string(interpreter_) + "/children";
    // The pid file is there once mv has renamed it, which may be before mv
    // has ended: its child then is mv, and the sleep comes after.
    const auto sleeping = [&] {
      const std::string child = read_file(children);
      if (child.empty()) return false;
      sleep_ = std::stoi(child);
      return read_file("/proc/" + std::to_string(sleep_) + "/comm") == "sleep\n";
    };
    ASSERT_TRUE(rumo_->wait_for(sleeping)) << "the interpreter started no sleep";
  }

  std::optional<PtyChild> rumo_;
  pid_t interpreter_ = -1;
  pid_t sleep_ = -1;
};

class PassedOn : public SleepingCommand, public ::testing::WithParamInterface<PassedOnCase> {};

// Ended, or ended and not yet reaped by whoever adopted it.
bool gone(pid_t pid) {
  const char state = state_of(pid);
  return state == 0 || state == 'Z';
}

TEST_P(PassedOn, EndsTheCommandAndThenRumo) {
  const PassedOnCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(c.process_descriptors));
  const std::size_t before = rumo_->output().size();
  rumo_->signal(c.signo);
  EXPECT_TRUE(killed_by(rumo_->wait_exit(), c.signo));
  EXPECT_TRUE(poll_until([&] { return gone(sleep_); }, std::chrono::seconds(2))) << "the command's sleep outlived rumo";
  EXPECT_TRUE(poll_until([&] { return gone(interpreter_); }, std::chrono::seconds(2)))
      << "the interpreter outlived rumo";
  EXPECT_NE(rumo_->output().find(kAlternateScreenOff, before), std::string::npos)
      << ::testing::PrintToString(rumo_->output().substr(before));
}

const PassedOnCase kPassedOnSignals[] = {
    {"Sigterm", SIGTERM, true},
    {"Sighup", SIGHUP, true},
    {"SigtermWithoutProcessDescriptors", SIGTERM, false},
    {"Sigusr1", SIGUSR1, true},
    {"Sigalrm", SIGALRM, true},
    {"RealTime", SIGRTMIN + 1, true},
    // A crash signal, sent from outside.
    {"Sigsegv", SIGSEGV, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, PassedOn, ::testing::ValuesIn(kPassedOnSignals),
                         [](const auto& p) { return std::string(p.param.name); });

// Ignored while a command runs, as a shell ignores it while its command
// runs: rumo ends by the signal that comes after it.
TEST_F(SleepingCommand, AnInterruptLeavesTheCommandAndRumoRunning) {
  ASSERT_NO_FATAL_FAILURE(start());
  rumo_->signal(SIGINT);
  // Once rumo has taken it, and waits for the command again.
  ASSERT_TRUE(poll_until([&] { return !signal_pending(rumo_->pid(), SIGINT); }, seconds(5)));
  ASSERT_TRUE(rumo_->wait_until_asleep());
  EXPECT_FALSE(gone(sleep_));
  rumo_->signal(SIGTERM);
  EXPECT_TRUE(killed_by(rumo_->wait_exit(), SIGTERM));
}

// --- the width probe's answers and the first moments ------------------------

std::string all_answers() {
  std::string answers;
  for (int i = 0; i < 21; ++i) answers += "\x1b[2;3R";
  return answers;
}

struct LateAnswerCase {
  const char* name;
  bool stopped_first;  // the answers come while rumo is stopped, the signal with them
};

class LateAnswers : public ::testing::TestWithParam<LateAnswerCase> {};

TEST_P(LateAnswers, AreNeverLeftForTheShell) {
  ChildOptions options;
  options.answer_width = 0;
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.read_until("\x1b[6n"));
  if (GetParam().stopped_first) {
    rumo.signal(SIGSTOP);
    rumo.write(all_answers());
    rumo.signal(SIGTERM);
    rumo.signal(SIGCONT);
  } else {
    rumo.signal(SIGTERM);
    rumo.write(all_answers());
  }
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGTERM));
  EXPECT_EQ(rumo.unread_input(), 0);
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

const LateAnswerCase kLateAnswers[] = {
    {"WhileAwaited", false},
    {"StoppedThenEnded", true},
};

INSTANTIATE_TEST_SUITE_P(Ends, LateAnswers, ::testing::ValuesIn(kLateAnswers),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FirstMoments, AnInterruptDuringTheWidthProbeEndsRumo) {
  ChildOptions options;
  options.answer_width = 0;
  PtyChild rumo(tested_rumo(), options);
  ASSERT_TRUE(rumo.read_until("\x1b[6n"));
  rumo.signal(SIGINT);
  EXPECT_TRUE(killed_by(rumo.wait_exit(), SIGINT));
  EXPECT_TRUE(ends_with(rumo.output(), kWayOut)) << ::testing::PrintToString(rumo.output());
  EXPECT_TRUE(same_settings(rumo.settings(), rumo.settings_before()));
}

}  // namespace
}  // namespace rumo::testing
