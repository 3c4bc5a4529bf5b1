// What rumo writes to its terminal, recorded as it writes it: the preloaded
// write log (tests/helpers/write_log.cpp) appends every write to a file, and
// the test reads the file back write by write.
#pragma once

#include <string>
#include <vector>

namespace rumo::testing {

// The environment entries that make rumo record its writes in `log`, with
// the preloaded library at `library`.
std::vector<std::string> write_log_env(const std::string& library, const std::string& log);
// The writes recorded in `log` so far, in their order; a record still being
// appended is left out.
std::vector<std::string> writes_logged(const std::string& log);
// All of them joined.
std::string bytes_logged(const std::string& log);
// How many processes run with the environment of write_log_env for `log`:
// each rumo that records there, whatever wrappers exec'd it.
int processes_logging_to(const std::string& log);

}  // namespace rumo::testing
