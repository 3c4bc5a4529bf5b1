// A run of rumo traced by strace, and the system calls of the whole pass its
// stream shows, by kind: the pass is found by its writes, as the counted
// runs find theirs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "figures.h"

namespace rumo_bench {

// One system call of the traced program, as strace logged it.
struct TracedCall {
  std::string name;
  long long first = -1;  // the first argument where it is a number: a descriptor
  std::string second;    // the second argument as written: an ioctl's request
  long long result = -1;
};

class TracedRun {
 public:
  // options as for the paced runs; the output is kept, with its arrivals.
  // Not `controlling`: rumo runs in a session of its own, with no
  // controlling terminal, so that no SIGWINCH tells it of a resize.
  TracedRun(const std::string& strace, const std::string& rumo, SessionOptions options, bool controlling);
  ~TracedRun();
  TracedRun(const TracedRun&) = delete;
  TracedRun& operator=(const TracedRun&) = delete;

  ChildSession& session() { return *session_; }
  // Once the session has ended: its first whole pass. Throws, saying why,
  // when it showed none or the log does not account for its stream.
  TracedPass count() const;

 private:
  std::string rumo_;
  bool controlling_;
  std::string log_;
  std::unique_ptr<ChildSession> session_;
};

// The calls of `program` in a log of strace -f: those of the process that
// ran it, from the exec on, in the order they were made.
std::vector<TracedCall> calls_of(std::string_view log, const std::string& program);

}  // namespace rumo_bench
