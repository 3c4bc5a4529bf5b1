// How wide the terminal draws some double-byte characters, measured by the
// width probe: whether it can be asked, where its answers come from, and
// the wait for them. The answers come from the screen's terminal: through
// the keys when the keyboard is that terminal, so that what is typed stays
// for the key poll. Sending the request is the caller's, and so is acting on
// what ended a wait.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys/key_input.h"
#include "platform/platform.h"
#include "platform/process/waiter.h"
#include "platform/screen/text_encoder.h"
#include "platform/time/clock.h"

namespace rumo {

class WidthMeasurement {
 public:
  struct Answers {
    // For each character, the columns it covers; 0 where no answer told.
    std::vector<int> columns;
    // kSignal where a signal came meanwhile, left recorded; kHungUp or
    // kFailed where a wait ended so, with the failure in input().
    WaitResult ended = WaitResult::kReady;
  };

  // Of `characters`, drawn on `screen_fd`'s terminal. Nothing is asked where
  // the window has no room for the probe, where the screen cannot be read,
  // or where keys were typed before the start: the answers would come behind
  // them, and taking them out would take the keys too.
  WidthMeasurement(std::span<const SjisText> characters, TextEncoder& encoder, KeyInput& keys, int keyboard_fd,
                   int screen_fd, Waiter& waiter, Clock& clock);

  bool asks() const { return !glyphs_.empty(); }
  // The bytes that ask.
  std::string request() const;
  // Once the request has gone: waits until every answer has come, or until
  // kWidthProbeDeadlineNs after it went, whatever signals come meanwhile.
  Answers answers();
  // The bytes that blank what the request drew.
  std::string cleanup() const;
  const KeyInput& input() const { return *input_; }

 private:
  int row_ = 0;
  std::vector<std::string_view> glyphs_;
  std::optional<KeyInput> own_input_;
  KeyInput* input_;
  Clock& clock_;
};

}  // namespace rumo
