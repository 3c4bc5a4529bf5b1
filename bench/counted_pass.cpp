/*
 * Runs rumo with the call counter preloaded and works out what one pass cost. The constructor
 * makes a shared file for the call log and starts the child with its path in the environment. Once
 * the child has ended, the kept output is cut into single writes by the results logged for them,
 * and each piece is played into a model terminal. The screen after each write decides where the
 * pass begins and ends.
 */
#include "counted_pass.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/fakes/terminal_model.h"
#include "update_floor.h"

namespace rumo_bench {
namespace {

constexpr const char* kCallCounter = RUMO_CALL_COUNTER;

// The pass marker shows twice a pass; the first and the third time begin passes.
constexpr std::size_t kPassEndMarker = 2;

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace

CountedRun::CountedRun(const std::string& rumo, SessionOptions options) {
  std::string path = (std::filesystem::temp_directory_path() / "rumo-calls-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot make the call log");
  path_ = path;
  void* mapped = MAP_FAILED;
  // Extending the empty file fills it with zeros, so both counters start at 0, and gives the
  // mapping its whole length to write into.
  if (ftruncate(fd, sizeof(CallLog)) == 0) {
    mapped = mmap(nullptr, sizeof(CallLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  close(fd);
  if (mapped == MAP_FAILED) {
    unlink(path_.c_str());
    throw std::runtime_error("cannot map the call log");
  }
  log_ = static_cast<CallLog*>(mapped);
  options.env["LD_PRELOAD"] = std::string(kCallCounter);
  options.env[kCallLogVariable] = path_;
  options.keep_output = true;
  options.keep_arrivals = true;
  session_ = std::make_unique<ChildSession>(rumo, options);
}

CountedRun::~CountedRun() {
  session_.reset();
  munmap(log_, sizeof(CallLog));
  unlink(path_.c_str());
}

CountedPass CountedRun::count() const {
  const std::uint64_t begun = log_->writes.load();
  // The counter goes on past the capacity while records do not, so the span is capped at the
  // records that exist.
  const std::span<const WriteRecord> writes(log_->records, std::min<std::uint64_t>(begun, CallLog::kCapacity));
  return count_pass(session_->output(), writes);
}

CountedPass count_pass(std::string_view stream, std::span<const WriteRecord> writes) {
  rumo::TerminalModel terminal(kTerminalRows, kTerminalColumns);
  rumo::TerminalModel previous = terminal;
  bool showed_marker = false;
  std::vector<std::size_t> marker_writes;  // those that brought the marker to the screen
  CountedPass pass;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < writes.size() && marker_writes.size() < kPassEndMarker + 1; ++i) {
    // A failed write returned -1 and put nothing in the stream: it takes no bytes here but still
    // counts as a write.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(writes[i].result, 0));
    if (offset + size > stream.size()) throw std::runtime_error("the writes counted are more than the stream");
    const std::string_view written = stream.substr(offset, size);
    offset += size;
    terminal.write(written);
    const bool shows_marker = terminal.shows(kPassMarker);
    // Only a change from hidden to shown counts, so a marker that stays up over several writes is
    // entered once.
    if (shows_marker && !showed_marker) marker_writes.push_back(i);
    showed_marker = shows_marker;
    if (marker_writes.empty()) continue;
    if (marker_writes.front() == i) {
      previous = terminal;
      continue;
    }
    // With the marker appearing at writes 10, 200 and 400, writes 11 to 400 are counted, 390 in
    // all.
    ++pass.writes;
    pass.bytes += size;
    pass.repaints += occurrences(written, kClearScreen);
    if (!terminal.same_cells(previous)) {
      ++pass.changing_ticks;
      pass.floor_bytes += update_floor(previous, terminal);
      previous = terminal;
    }
  }
  if (marker_writes.size() <= kPassEndMarker) throw std::runtime_error("no whole pass on the screen");
  const WriteRecord& first = writes[marker_writes.front()];
  const WriteRecord& last = writes[marker_writes[kPassEndMarker]];
  // Both counts are running totals taken before a write, so their difference covers the calls from
  // the first marker write up to the last.
  pass.ppolls = last.ppolls_before - first.ppolls_before;
  pass.wake_ups = static_cast<std::size_t>(last.switches_before - first.switches_before);
  pass.first_write = marker_writes.front();
  pass.last_write = marker_writes[kPassEndMarker];
  return pass;
}

}  // namespace rumo_bench
