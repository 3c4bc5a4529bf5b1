// The keys of one input as the key poll reports them: bytes read as they
// come, an unfinished escape sequence or character completed within a short
// wait counted from its last byte's arrival, and the terminal's answers to
// the width probe taken out while any is outstanding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/time/clock.h"
#include "platform/screen/codeset.h"
#include "platform/keys/key_reader.h"
#include "platform/process/waiter.h"

namespace rumo {

// How long after its last byte came an unfinished escape sequence or
// character may still be completed. A terminal sends a sequence in one write,
// so this only bridges a split on the way; counting from the arrival lets a
// key that came during the tick's sleep be taken at once.
inline constexpr std::int64_t kKeyRestWaitNs = 10 * kNsPerMs;

class KeyInput {
 public:
  struct Key {
    enum class Kind {
      kNone,
      kKey,
      kBreak,   // Ctrl-C while break checking is on
      kHungUp,  // the terminal has hung up
    };
    Kind kind = Kind::kNone;
    std::uint16_t code = 0;
  };
  enum class Wait { kCame, kDeadline, kHungUp };

  KeyInput(int fd, Codeset codeset, Waits& waits, Clock& clock);

  // One wait for more input, until `deadline_ns` at the latest, reading what
  // came: bytes, or a signal that was acted on.
  Wait wait_once(std::int64_t deadline_ns);
  // Waits until bytes are pending or the deadline has passed. False when the
  // terminal has hung up.
  bool wait_for_bytes(std::int64_t deadline_ns);
  // The next key; waits only for the rest of an unfinished one.
  Key poll(bool break_checking);

  // `count` cursor reports are outstanding: until that many have come, every
  // report that comes is an answer, whatever its row.
  void expect_cursor_reports(std::size_t count);
  std::size_t outstanding_reports() const { return outstanding_; }
  // The columns the answers reported, in the order they came.
  const std::vector<int>& answers() const { return answers_; }
  bool at_end() const { return reader_.at_end(); }

 private:
  void take_answers();

  KeyReader reader_;
  Codeset codeset_;
  Waits& waits_;
  Clock& clock_;
  // The last wait watched the input up to its deadline and found nothing,
  // so the next poll need not look again.
  bool looked_ = false;
  std::size_t outstanding_ = 0;
  std::vector<int> answers_;
};

}  // namespace rumo
