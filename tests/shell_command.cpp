/*
 * Runs command lines through popen and gathers their standard output to the end; the other two
 * helpers only build a longer command line and hand it to run_shell.
 */
#include "shell_command.h"

#include <stdio.h>
#include <sys/wait.h>

#include "tmux_session.h"

namespace rumo::testing {

ShellResult run_shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string output;
  char chunk[65536];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  // Output is drained first, so the command cannot stay blocked on a full pipe while pclose waits.
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

ShellResult run_shell_with_errors(const std::string& command) { return run_shell(command + " 2>&1"); }

std::string unzipped(const std::string& path) { return run_shell("gzip -dc " + shell_quote(path)).output; }

}  // namespace rumo::testing
