// The real rumo with no terminal at all writes, byte for byte, the streams
// recorded in the project, and those kept beside it where they are, under
// the conditions they were recorded in.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "escaped_bytes.h"
#include "japanese_locales.h"
#include "no_terminal_run.h"
#include "shell_command.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

const std::string kProjectStreams = std::string(RUMO_SOURCE_DIR) + "/tests/streams";
const std::string kSharedStreams = RUMO_STREAMS_DIR;
// Set (by `make streams`), the project's streams are recorded again from
// rumo before they are compared.
const char* const kRecordVariable = "RUMO_RECORD_STREAMS";
const std::string kFrozenClock = "2026-12-21 10:07:30";
const std::string kTicksPerSecond = "100000";
// Bytes shown on either side of a first difference; also how far past the
// recording a stream that should have ended is read.
constexpr std::size_t kContext = 40;
// The longest recording takes well under a second at its pace.
constexpr auto kDeadline = std::chrono::seconds(10);

struct RecordedStream {
  const char* name;
  const char* file;
  const char* locale;                // LANG and LC_ALL
  std::optional<std::string> input;  // standard input's bytes; none: /dev/null
  std::vector<std::string> args;
  std::optional<int> status;  // none: the program goes on after the recording
};

void PrintTo(const RecordedStream& c, std::ostream* os) { *os << c.file; }

std::string gunzip(const std::string& path) {
  const ShellResult unpacked = run_shell("gzip -dc " + shell_quote(path));
  if (unpacked.status != 0) throw std::runtime_error("gzip -dc failed on " + path);
  return unpacked.output;
}

::testing::AssertionResult same_bytes(const std::string& recorded, const std::string& output) {
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(recorded.begin(), recorded.end(), output.begin(), output.end()).first - recorded.begin());
  if (at == recorded.size() && at == output.size()) return ::testing::AssertionSuccess();
  const std::size_t from = at - std::min(at, kContext);
  const std::string before = escaped(std::string_view(recorded).substr(from, at - from));
  const auto after = [&](std::string_view bytes) { return escaped(bytes.substr(at, kContext)); };
  return ::testing::AssertionFailure() << "first difference at byte " << at << " (recorded: " << recorded.size()
                                       << " bytes, from rumo: " << output.size() << ")\n"
                                       << "  recorded: " << before << after(recorded) << "\n"
                                       << "  rumo:     " << before << after(output) << "\n"
                                       << "            " << std::string(before.size(), ' ') << "^";
}

void write_gzipped(const std::string& path, const std::string& bytes) {
  // gzip -9n stores no name nor time: the same bytes give the same file.
  FILE* gzip = popen(("gzip -9n > " + shell_quote(path)).c_str(), "w");
  if (gzip == nullptr) throw std::runtime_error("cannot start gzip for " + path);
  const bool written = fwrite(bytes.data(), 1, bytes.size(), gzip) == bytes.size();
  const int status = pclose(gzip);
  if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("gzip failed on " + path);
}

class RecordedStreams : public JapaneseLocales, public ::testing::WithParamInterface<RecordedStream> {
 protected:
  // rumo under the recording's conditions, read until `enough` bytes have come.
  Outcome run_rumo(std::size_t enough) const {
    const RecordedStream& c = GetParam();
    const int input = open_input(c.input);
    if (input < 0) throw std::runtime_error("cannot make standard input");
    const std::string locale = c.locale;
    NoTerminalRun how;
    how.env = {"PATH=/usr/bin:/bin",
               "LD_PRELOAD=" + libfaketime(),
               "FAKETIME=" + kFrozenClock,
               "FAKETIME_DONT_FAKE_MONOTONIC=1",
               "RUMO_TICKS_PER_SECOND=" + kTicksPerSecond,
               "COMSPEC=/bin/true",
               "LANG=" + locale,
               "LC_ALL=" + locale,
               "LOCPATH=" + locpath_};
    how.args = c.args;
    how.input = input;
    how.enough = enough;
    how.deadline = kDeadline;
    const Outcome run = run_without_terminal(how);
    close(input);
    return run;
  }

  // A stream that ends is recorded whole; one that goes on keeps the length
  // it was first recorded with.
  void record(const std::string& path) const {
    const RecordedStream& c = GetParam();
    const std::size_t length = c.status ? std::numeric_limits<std::size_t>::max() : gunzip(path).size();
    const Outcome run = run_rumo(length);
    ASSERT_EQ(run.status, c.status);
    write_gzipped(path, run.output);
  }

  void expect_recorded(const std::string& path) const {
    const RecordedStream& c = GetParam();
    const std::string recorded = gunzip(path);
    const Outcome run = run_rumo(recorded.size() + (c.status ? kContext : 0));
    const std::string output = c.status ? run.output : run.output.substr(0, recorded.size());
    EXPECT_TRUE(same_bytes(recorded, output)) << "against " << path;
    EXPECT_EQ(run.status, c.status);
  }
};

TEST_P(RecordedStreams, OutputWithNoTerminalIsTheProjectsRecording) {
  const std::string path = kProjectStreams + "/" + GetParam().file;
  if (getenv(kRecordVariable) != nullptr) {
    ASSERT_NO_FATAL_FAILURE(record(path));
  }
  expect_recorded(path);
}

TEST_P(RecordedStreams, OutputWithNoTerminalIsTheSharedRecording) {
  // Where the folder is missing, a CI's as well, the skip and its reason show it.
  if (!std::filesystem::is_directory(kSharedStreams))
    GTEST_SKIP() << kSharedStreams << " is missing: rumo's output is compared with the project's streams alone";
  expect_recorded(kSharedStreams + "/" + GetParam().file);
}

const RecordedStream kRecordedStreams[] = {
    {"TwoPassesInUtf8", "C.UTF-8.bin.gz", "C.UTF-8", std::nullopt, {}, std::nullopt},
    {"TwoPassesInShiftJis", "ja_JP.SJIS.bin.gz", "ja_JP.SJIS", std::nullopt, {}, std::nullopt},
    {"TwoPassesInEucJp", "ja_JP.eucJP.bin.gz", "ja_JP.eucJP", std::nullopt, {}, std::nullopt},
    {"BannerKey", "banner-key.bin.gz", "C.UTF-8", "x", {}, 0},
    {"EscapeThenKey",
     "escape-then-key.bin.gz",
     "C.UTF-8",
     "\x1b"
     "x",
     {},
     0},
    {"KeyRunsCommandLine", "key-runs-command-line.bin.gz", "C.UTF-8", "a", {"true"}, std::nullopt},
    {"CtrlC", "ctrl-c.bin.gz", "C.UTF-8", "\x03", {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Streams, RecordedStreams, ::testing::ValuesIn(kRecordedStreams),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::testing
