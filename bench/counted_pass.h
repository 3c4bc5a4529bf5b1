// A run of rumo on a pty with the call counter preloaded, and the whole pass
// it shows counted from its stream and its calls.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "call_log.h"
#include "figures.h"

namespace rumo_bench {

class CountedRun {
 public:
  // options as for the paced runs; the output is kept, with its arrivals.
  CountedRun(const std::string& rumo, SessionOptions options);
  ~CountedRun();
  CountedRun(const CountedRun&) = delete;
  CountedRun& operator=(const CountedRun&) = delete;

  ChildSession& session() { return *session_; }
  // Once the session has ended: its first whole pass. Throws, saying why,
  // when it showed none or its calls do not account for its stream.
  CountedPass count() const;

 private:
  std::string path_;
  CallLog* log_ = nullptr;
  std::unique_ptr<ChildSession> session_;
};

// The first whole pass of the stream, its writes in the order they were
// made: from the write after which the pass marker first shows on the screen
// (left out) to the one after which it shows for the third time, every tick
// of a pass once. The screen, not the stream, is looked at, as the marker's
// text need not be sent whole.
CountedPass count_pass(std::string_view stream, std::span<const WriteRecord> writes);

}  // namespace rumo_bench
