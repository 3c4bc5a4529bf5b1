// The end of the pointer's reports: a terminal goes on reporting the
// pointer until it has taken in what turns the reports off, and what it
// sent meanwhile would reach the shell, or the program run next, as typed
// text. So a cursor report is asked for right behind, and everything that
// comes before its answer is taken out of the keys; what was typed
// meanwhile goes with it, since a terminal's input cannot be looked at
// without being taken.
#pragma once

#include <cstdint>

#include "platform/keys/key_input.h"
#include "platform/process/waiter.h"
#include "platform/screen/width_probe.h"
#include "platform/terminal/terminal_owner.h"
#include "platform/time/clock.h"

namespace rumo {

// How long the terminal has to answer, as it has for the width probe's
// answers; a late answer is awaited as theirs are.
inline constexpr std::int64_t kPointerEndAnswerNs = kWidthProbeDeadlineNs;

// Where `terminal` is taken with the pointer's reports on, and `deadline_ns`
// has not passed: turns them off, asks, and takes out of `keys` what comes
// until the answer, or until `deadline_ns` or the answer's late time,
// whichever is first. Elsewhere nothing is sent, and nothing waited for.
// kReady, or what else ended a wait but a signal, which stays recorded.
WaitResult end_pointer_reports(TerminalOwner& terminal, KeyInput& keys, Clock& clock, std::int64_t deadline_ns);

}  // namespace rumo
