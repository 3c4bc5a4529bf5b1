// Runs a shell command line and takes what it writes.
#pragma once

#include <string>

namespace rumo::testing {

struct ShellResult {
  int status;  // the exit status; -1 when it did not exit
  std::string output;
};

// `command` through /bin/sh; its standard output only, unless the command
// line sends standard error there too.
ShellResult run_shell(const std::string& command);
// The same, with the standard error of its last command in the output too.
ShellResult run_shell_with_errors(const std::string& command);
// What the gzip file at `path` holds, as gzip -dc gives it.
std::string unzipped(const std::string& path);

// make as a command of its own, not a part of a make that may be running the
// tests, whose jobs it would otherwise take. A build that a case runs takes a
// low priority, so that it leaves the processor to the cases beside it,
// which time what they see.
inline constexpr char kOwnMake[] = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL nice make";

}  // namespace rumo::testing
