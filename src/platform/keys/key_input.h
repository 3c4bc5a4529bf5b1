// The keys of one input as the key poll reports them: bytes read as they
// come, an unfinished escape sequence or character completed with what the
// input holds and within a short wait counted from its last byte's arrival,
// and the terminal's answers to its cursor requests taken out while any is
// awaited. Only the bytes of the key being read are taken from the input, so
// that what was typed ahead stays there for the next tick, or for the
// program that reads the terminal next; while answers are awaited, all there
// is, since they may come behind keys. Its waits tell their caller what
// ended them; acting on a signal is the caller's affair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keys/awaited_answers.h"
#include "platform/keys/key_reader.h"
#include "platform/process/waiter.h"
#include "platform/screen/codeset.h"
#include "platform/time/clock.h"

namespace rumo {

// How long after its last byte came an unfinished escape sequence or
// character may still be completed. A terminal sends a sequence in one write,
// so this only bridges a split on the way; counting from the arrival lets a
// key that came during the tick's sleep be taken at once.
inline constexpr std::int64_t kKeyRestWaitNs = 10 * kNsPerMs;

// How much a wait reads of what has come: a byte at a time, the bytes of
// one key and no more, but all there is while answers are awaited; or one
// byte, answers awaited or not.
enum class Reading { kKeyByKey, kOneByte };

class KeyInput {
 public:
  struct Key {
    enum class Kind {
      kNone,
      kKey,
      kBreak,      // Ctrl-C while break checking is on
      kWaitEnded,  // a wait for the rest of a key ended otherwise: `ended` says how
    };
    Kind kind = Kind::kNone;
    std::uint16_t code = 0;
    // With kWaitEnded: kSignal, kHungUp or kFailed; then failure() and
    // error() say what failed.
    WaitResult ended = WaitResult::kReady;
  };

  // With `pointer_reports`, each report of the pointer is one key.
  KeyInput(int fd, Codeset codeset, Waiter& waiter, Clock& clock, bool pointer_reports = false);

  // One wait for more input, until `deadline_ns` at the latest, reading what
  // came as `reading` says.
  // kReady: bytes came, or the input has ended; kHungUp: the terminal has
  // hung up; kFailed: see failure().
  WaitResult wait_once(std::int64_t deadline_ns, Reading reading = Reading::kKeyByKey);
  // Waits until bytes are pending (kReady) or the deadline has passed
  // (kDeadline), unless a signal, a hang-up or a failure ends it first.
  // Bytes already pending end it at once, once it has looked for a signal.
  WaitResult wait_for_bytes(std::int64_t deadline_ns);
  // The next key; waits only for the rest of an unfinished one, whose bytes
  // are kept when something else ends that wait.
  Key poll(bool break_checking);
  // The descriptor a wait would watch for more input; below 0 when there is
  // no room for more or no more will come.
  int watched_fd() const { return reader_.accepting() ? reader_.fd() : kNoDescriptor; }
  // A Ctrl-C is among the bytes read and not yet taken as keys.
  bool break_pending() const;
  // Bytes have been read and not yet taken as keys: a key is held.
  bool holds_key() const { return !reader_.pending().empty(); }
  // A key is held, or the input has bytes waiting to be read.
  bool holds_input() const { return holds_key() || reader_.unread() > 0; }

  // `count` cursor reports are awaited as AwaitedAnswers says, due by
  // `deadline_ns`.
  void expect_cursor_reports(std::size_t count, std::int64_t deadline_ns);
  std::size_t outstanding_reports() const { return answers_.outstanding(clock_.monotonic_ns()); }
  std::int64_t answers_due_ns() const { return answers_.due_ns(); }
  const std::vector<int>& answers() const { return answers_.columns(); }
  // Reads until no answer is awaited or `deadline_ns` has passed, taking
  // the answers out; then drops every byte read and not yet taken as a key.
  // Those came after the last key taken, ahead of answers or among them, and
  // cannot be given back to the terminal. kReady, or what else ended a wait
  // but a signal, which stays recorded.
  WaitResult take_out_answers(std::int64_t deadline_ns);
  bool at_end() const { return reader_.at_end(); }

  // After kFailed: what failed, and its errno.
  std::string_view failure() const { return failure_; }
  int error() const { return error_; }

 private:
  WaitResult read_ready(Reading reading);
  WaitResult fail(std::string_view what, int error);
  // The most one read may take.
  std::size_t read_limit(Reading reading) const;
  // Only a Shift-JIS lead byte is pending: its second byte, if the input
  // already holds it, belongs to the same key.
  bool lone_lead_byte() const;
  void take_answers();

  KeyReader reader_;
  Codeset codeset_;
  bool pointer_reports_;
  Waiter& waiter_;
  Clock& clock_;
  // The last wait watched the input up to its deadline and found nothing,
  // and no key has been taken since, so a poll need not look again.
  bool looked_ = false;
  AwaitedAnswers answers_;
  std::string_view failure_;
  int error_ = 0;
};

}  // namespace rumo
