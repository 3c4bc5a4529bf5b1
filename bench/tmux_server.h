// A tmux server of the measurements' own: a socket in a folder of its own,
// no configuration file. It ends with every program it runs, and the folder
// is removed, when this goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "child_session.h"

namespace rumo_bench {

struct Pane {
  std::string id;  // as tmux names it, "%0"
  pid_t pid = -1;  // the program's own: a command of several words runs without a shell
};

class TmuxServer {
 public:
  // env as for ChildSession: the panes' environment, over this program's;
  // tmux sets TERM in the panes itself, as for any of its users. Every
  // window is columns x rows.
  // Throws when tmux cannot be started.
  TmuxServer(const rumo::testing::Environment& env, int columns, int rows);
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // The one pane of a new window; argv[0] is looked up in PATH.
  Pane new_window(const std::vector<std::string>& argv);
  // A pane of `columns` to the right of `beside`, taken from its window.
  Pane split_right(const Pane& beside, const std::vector<std::string>& argv, int columns);
  // The pane's screen as text, a line per row.
  std::string capture(const Pane& pane);
  // The server's own process, which reads what every pane's program writes.
  pid_t pid() const { return server_; }

 private:
  // Runs one tmux command on this server and returns its standard output;
  // throws with its error when it fails.
  std::string command(std::vector<std::string> args);
  Pane pane_from(std::vector<std::string> args, const std::vector<std::string>& argv);
  // Ends the server, and so the programs in its panes, and removes the folder.
  void stop();
  [[noreturn]] void fail(const std::string& problem);

  std::string folder_;
  std::string socket_;
  std::vector<std::string> env_;
  int columns_;
  int rows_;
  pid_t server_ = -1;
  bool has_session_ = false;
};

}  // namespace rumo_bench
