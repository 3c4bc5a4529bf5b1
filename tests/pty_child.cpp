/*
 * Sets up a ChildSession whose child runs either a program or a body on a RealPlatform, and gives
 * tests their checks on the outcome: terminal settings, wait statuses and the screen drawn. The
 * body's platform is built inside the child, through the same start_up call with an argv made from
 * the options.
 */
#include "pty_child.h"

#include <sys/wait.h>

#include "platform/fakes/terminal_model.h"

namespace rumo::testing {
namespace {

// try_emplace adds a name only where it is absent, so a value the test chose stays, and so does a
// name it set to nothing.
ChildOptions with_defaults(ChildOptions options) {
  options.env.try_emplace("LC_ALL", "C.UTF-8");
  options.env.try_emplace("TERM", "xterm");
  return options;
}

}  // namespace

PtyChild::PtyChild(Body body, ChildOptions options)
    : ChildSession(
          [body = std::move(body), options] {
            // args owns the strings argv points into, so it has to outlive the platform.
            std::vector<std::string> args = {"rumo"};
            args.insert(args.end(), options.args.begin(), options.args.end());
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            RealClock clock;
            StartUp start = start_up(static_cast<int>(args.size()), argv.data());
            start.process_descriptors = options.process_descriptors;
            start.give_back_seam = options.give_back_seam;
            start.write_seam = options.write_seam;
            RealPlatform platform(start, clock, options.probe_characters);
            body(platform);
            platform.exit_program();
          },
          with_defaults(options)) {}

PtyChild::PtyChild(const std::string& program, ChildOptions options) : ChildSession(program, with_defaults(options)) {}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VINTR] == b.c_cc[VINTR];
}

bool is_raw(const termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & (IXON | IXOFF)) && t.c_cc[VMIN] == 0 &&
         t.c_cc[VTIME] == 0;
}

std::vector<std::string> screen_of(std::string_view output) {
  TerminalModel terminal(25, 80);
  terminal.write(output);
  return terminal.rows();
}

bool ends_with(std::string_view text, std::string_view tail) {
  // The size is checked first, as the subtraction would wrap around for a text shorter than the
  // tail.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool exited_with(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

bool killed_by(int status, int signo) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signo; }

void echo_keys_until_q(RealPlatform& p) {
  p.write_stdout("ready");
  while (true) {
    p.pace_tick();
    if (!p.poll_key()) continue;
    // The report comes before the test for "q", so the last thing written is "[113]".
    p.write_stdout("[" + std::to_string(p.last_key()) + "]");
    if (p.last_key() == 'q') return;
  }
}

}  // namespace rumo::testing
