// The keyboard as the platform drives it: bytes through a pipe in pieces,
// each written at its time on the scripted clock, then the pipe closed;
// KeyInput reads them while the width probe waits for its answers, where it
// asked for some, and then while the ticks wait for keys and take them.
// Every wait ends, and their number is bounded by the bytes, the pieces and
// the ticks; every byte written is taken, as a key, an answer or part of a
// sequence, and the input is at its end; no more answers are counted than
// were asked for. Where the pieces come close enough together to make one
// burst, the keys are those of all the bytes at once.
//
// The input: a mode byte (the codeset, break checking, how many answers are
// asked for, the tick, whether a tick takes one key or all), the gap before
// the pipe is closed, then the pieces, each a gap byte, a length byte and
// that many bytes, written as often as the length's top bit says; a piece
// of no bytes is a signal instead, which ends the wait it comes in.
#include "platform/keys/key_input.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cursor_report.h"
#include "fuzz_input.h"
#include "platform/fakes/scripted_clock.h"
#include "platform/keys/key_parser.h"
#include "platform/screen/width_probe.h"

namespace {

using rumo::Codeset;
using rumo::KeyInput;
using rumo::kNsPerMs;
using rumo::kNsPerSecond;
using rumo::ScriptedClock;
using rumo::WaitResult;
using rumo::fuzz::require;

constexpr std::array kCodesets = {Codeset::kUtf8, Codeset::kShiftJis, Codeset::kEucJp, Codeset::kOther};
constexpr std::array kTicksNs = {kNsPerSecond / 60, 1 * kNsPerMs, rumo::kKeyRestWaitNs, 250 * kNsPerMs};
// A piece whose length has the top bit set is written this many times over:
// a long one fills the reader.
constexpr std::size_t kRepeats = 48;
// Later pieces are left out, and so are pieces past that many bytes, so that
// a run stays short: while answers are awaited, each read looks through all
// that is pending. That many bytes fill the reader's 4 KiB and more; the pipe
// is made to hold twice as much.
constexpr std::int64_t kLongestScriptNs = 8 * kNsPerSecond;
constexpr std::size_t kMostWritten = 6 * 1024;
// The keys are compared with those of all the bytes at once only where no
// escape sequence is longer than this, well within what the reader holds:
// a longer one may be cut for want of room.
constexpr std::size_t kLongestComparedSequence = 1024;

// Below 128, steps of 125 us up to a tick of 1/60 s, so that pieces often
// come within the rest wait for a key's bytes, and often just past it; from
// 128, steps of 20 ms to past the late answers' limit.
std::int64_t gap_ns(unsigned char g) { return g < 128 ? g * kNsPerMs / 8 : (g - 128) * 20 * kNsPerMs; }

struct Piece {
  std::int64_t at_ns;
  std::string bytes;
};

struct Script {
  Codeset codeset;
  bool break_checking;
  std::size_t answers_asked;
  std::int64_t tick_ns;
  bool one_key_per_tick;
  std::vector<Piece> pieces;
  std::int64_t close_at_ns;
  std::string written;  // every piece, in order
  bool one_burst;       // each piece of bytes came within the rest wait of the one before
};

Script script_of(std::span<const unsigned char> input) {
  const unsigned char mode = input[0];
  Script script{kCodesets[mode & 3], (mode & 4) != 0, (mode >> 3) & 3u, kTicksNs[(mode >> 5) & 3], (mode & 0x80) != 0};
  const std::int64_t close_gap = gap_ns(input[1]);
  std::int64_t at = ScriptedClock::kStartNs;
  std::optional<std::int64_t> last_bytes_at;
  script.one_burst = true;
  for (std::span<const unsigned char> rest = input.subspan(2); rest.size() >= 2;) {
    const std::int64_t gap = gap_ns(rest[0]);
    const std::size_t length = std::min<std::size_t>(rest[1] & 0x7F, rest.size() - 2);
    const std::size_t times = (rest[1] & 0x80) != 0 ? kRepeats : 1;
    const std::span<const unsigned char> bytes = rest.subspan(2, length);
    rest = rest.subspan(2 + length);
    if (at + gap - ScriptedClock::kStartNs > kLongestScriptNs ||
        script.written.size() + length * times > kMostWritten) {
      break;
    }
    at += gap;
    if (length > 0) {
      if (last_bytes_at && at - *last_bytes_at >= rumo::kKeyRestWaitNs) script.one_burst = false;
      last_bytes_at = at;
    }
    Piece piece{at, {}};
    for (std::size_t i = 0; i < times; ++i) piece.bytes.append(bytes.begin(), bytes.end());
    script.written += piece.bytes;
    script.pieces.push_back(std::move(piece));
  }
  script.close_at_ns = at + close_gap;
  return script;
}

class Pipe {
 public:
  Pipe() {
    require(pipe2(fds_.data(), O_CLOEXEC) == 0, "a pipe for the keys");
    // A write that would block is a fault of this target, not a hang.
    fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    fcntl(fds_[1], F_SETPIPE_SZ, 2 * kMostWritten);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    for (const int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  int reader() const { return fds_[0]; }
  void write_all(std::string_view bytes) {
    require(write(fds_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "the pipe takes a piece");
  }
  void close_writer() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  std::size_t unread() const {
    int count = 0;
    ioctl(fds_[0], FIONREAD, &count);
    return static_cast<std::size_t>(count);
  }

 private:
  std::array<int, 2> fds_{-1, -1};
};

// The scripted clock, with the waits counted: each time a wait would sleep
// it asks for its allowance first. Past the bound, a wait that does not end
// is a finding at once rather than at the timeout.
class CountedClock final : public rumo::Clock {
 public:
  CountedClock(ScriptedClock& clock, std::size_t most_waits) : clock_(clock), most_waits_(most_waits) {}
  std::int64_t monotonic_ns() override { return clock_.monotonic_ns(); }
  rumo::WallTime wall_time() override { return clock_.wall_time(); }
  std::int64_t sleep_allowance_ns(std::int64_t deadline_ns) override {
    require(++waits_ <= most_waits_, "every wait ends, and they are no more than the bytes, pieces and ticks allow");
    return clock_.sleep_allowance_ns(deadline_ns);
  }
  bool reached(std::int64_t deadline_ns) override { return clock_.reached(deadline_ns); }

 private:
  ScriptedClock& clock_;
  std::size_t most_waits_;
  std::size_t waits_ = 0;
};

struct Key {
  bool is_break;
  std::uint16_t code;
  bool operator==(const Key&) const = default;
};

// The keys of all the bytes at once, with no more to come.
std::vector<Key> keys_at_once(std::span<const unsigned char> bytes, Codeset codeset, bool break_checking) {
  std::vector<Key> keys;
  while (!bytes.empty()) {
    const rumo::ParsedKey key = rumo::parse_key(bytes, codeset, false, break_checking);
    require(key.consumed > 0, "every key takes bytes when no more can come");
    if (key.kind != rumo::ParsedKey::Kind::kNone) keys.push_back({key.kind == rumo::ParsedKey::Kind::kBreak, key.code});
    bytes = bytes.subspan(key.consumed);
  }
  return keys;
}

bool sequences_within(std::span<const unsigned char> bytes, std::size_t longest) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x1B && rumo::scan_escape(bytes.subspan(i), false).length > longest) return false;
  }
  return true;
}

// The answers after a step of the platform's that began at `began_ns` with
// `before` of them.
void check_answers(const KeyInput& input, std::size_t asked, std::size_t before, std::int64_t began_ns) {
  const std::vector<int>& answers = input.answers();
  require(answers.size() <= asked, "no more answers are counted than were asked for");
  require(input.outstanding_reports() == 0 || input.outstanding_reports() + answers.size() == asked,
          "the answers outstanding are those asked for less those that came");
  require(asked == 0 || began_ns < input.answers_due_ns() + rumo::kLateAnswerNs || answers.size() == before,
          "no answer is taken after the late answers' limit");
  for (const int col : answers) {
    require(col >= 0 && col <= rumo::fuzz::kLargestReportNumber, "an answer's column stays in bounds");
  }
}

// The signal the script raises, blocked but while a wait sleeps, as the
// platform handles its signals; its handler does nothing, so that it only
// ends the wait.
constexpr int kScriptedSignal = SIGUSR1;

sigset_t open_mask() {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  sigdelset(&mask, kScriptedSignal);
  return mask;
}

bool signal_pending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, kScriptedSignal) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  sigaction(kScriptedSignal, &action, nullptr);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, kScriptedSignal);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  rumo::fuzz::HeapCopy copy(data, size);
  Pipe pipe;
  const Script script = script_of(copy.bytes());
  const std::span<const unsigned char> written(reinterpret_cast<const unsigned char*>(script.written.data()),
                                               script.written.size());

  // Every tick waits out its length, or reads bytes, or takes some; each
  // call waits a few times, and once more for each read, event and signal.
  const std::int64_t span_ns =
      script.close_at_ns - ScriptedClock::kStartNs + rumo::kWidthProbeDeadlineNs + rumo::kLateAnswerNs;
  const std::size_t most_ticks =
      static_cast<std::size_t>(span_ns / script.tick_ns) + 2 * (written.size() + script.pieces.size()) + 8;
  ScriptedClock scripted;
  CountedClock clock(scripted, 8 * (most_ticks + written.size() + script.pieces.size() + 8));
  for (const Piece& piece : script.pieces) {
    scripted.at(piece.at_ns, [&pipe, &piece] {
      if (piece.bytes.empty()) {
        raise(kScriptedSignal);
      } else {
        pipe.write_all(piece.bytes);
      }
    });
  }
  scripted.at(script.close_at_ns, [&pipe] { pipe.close_writer(); });

  rumo::Waiter waiter(clock, open_mask());
  KeyInput input(pipe.reader(), script.codeset, waiter, clock);
  // The platform acts on a signal and waits again, or polls again: the
  // bytes of a key not yet whole are kept meanwhile. libFuzzer's own timer
  // signal ends a wait now and then too.
  const auto wait_for_bytes = [&input](std::int64_t deadline_ns) {
    WaitResult result = WaitResult::kSignal;
    while (result == WaitResult::kSignal) result = input.wait_for_bytes(deadline_ns);
    return result;
  };
  const auto ended_well = [](WaitResult result) {
    return result == WaitResult::kReady || result == WaitResult::kDeadline;
  };
  std::vector<Key> keys;
  // Whether a key came; a pipe neither hangs up nor fails.
  const auto take_key = [&] {
    while (true) {
      const KeyInput::Key key = input.poll(script.break_checking);
      switch (key.kind) {
        case KeyInput::Key::Kind::kKey:
          keys.push_back({false, key.code});
          return true;
        case KeyInput::Key::Kind::kBreak:
          require(script.break_checking, "a break only while break checking is on");
          keys.push_back({true, key.code});
          return true;
        case KeyInput::Key::Kind::kNone:
          return false;
        case KeyInput::Key::Kind::kWaitEnded:
          require(key.ended == WaitResult::kSignal, "a key from a pipe is a key, a break or none");
          break;
      }
    }
  };

  // The width probe's wait, as the platform makes it.
  if (script.answers_asked > 0) {
    input.expect_cursor_reports(script.answers_asked, clock.monotonic_ns() + rumo::kWidthProbeDeadlineNs);
    while (input.outstanding_reports() > 0 && !input.at_end()) {
      const std::size_t before = input.answers().size();
      const std::int64_t began = clock.monotonic_ns();
      const WaitResult result = input.wait_once(input.answers_due_ns());
      require(ended_well(result) || result == WaitResult::kSignal,
              "the wait for the answers ends with them, at their deadline or by a signal");
      check_answers(input, script.answers_asked, before, began);
      if (result == WaitResult::kDeadline) break;
    }
  }
  for (std::size_t tick = 0;; ++tick) {
    require(tick <= most_ticks, "the input is drained in as many ticks as its bytes and its time take");
    const std::size_t before = input.answers().size();
    const std::int64_t began = clock.monotonic_ns();
    require(ended_well(wait_for_bytes(clock.monotonic_ns() + script.tick_ns)),
            "the wait for keys ends with bytes or at its deadline");
    bool taken = false;
    do {
      taken = take_key();
    } while (taken && !script.one_key_per_tick);
    check_answers(input, script.answers_asked, before, began);
    if (!taken && input.at_end()) break;
  }

  require(pipe.unread() == 0, "every byte written is read");
  require(input.watched_fd() == rumo::kNoDescriptor, "no more input is watched at its end");
  require(!input.break_pending(), "no Ctrl-C is left behind");
  const std::int64_t until = clock.monotonic_ns() + script.tick_ns;
  require(wait_for_bytes(until) == WaitResult::kDeadline && clock.monotonic_ns() >= until,
          "nothing is left pending at the end");
  require(!signal_pending(), "a wait lets in every signal that came");
  require(keys.size() + rumo::fuzz::kShortestReport * input.answers().size() <= written.size(),
          "each key and each answer takes bytes of its own");
  // Answers are taken by when they come, and a Shift-JIS lead byte is a key
  // at once when its trail byte has not come, however soon that comes.
  if (script.answers_asked == 0 && script.codeset != Codeset::kShiftJis && script.one_burst &&
      sequences_within(written, kLongestComparedSequence)) {
    require(keys == keys_at_once(written, script.codeset, script.break_checking),
            "a burst of pieces gives the keys of all its bytes at once, signals or none");
  }
  return 0;
}
