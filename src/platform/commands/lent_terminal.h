// The terminal while a running command has it: what a stop of this program
// does then, and what a crash's way out does first.
#pragma once

#include <cstdint>

#include "platform/commands/running_command.h"
#include "platform/process/signals.h"
#include "platform/terminal/terminal_owner.h"
#include "platform/time/clock.h"

namespace rumo {

// How long giving the terminal back before a stop, and taking the alternate
// screen again after one, may wait for a terminal that takes no more.
inline constexpr std::int64_t kStopGiveBackPatienceNs = 300 * kNsPerMs;

// A stop while `command` runs: of this program, which stops the command's
// group with it; or, with `whole_job`, of the program's whole job, as the
// command itself was stopped. The shell gets the terminal with the user's
// screen, and once continued, the command goes on with it. Where this
// program cannot stop (SIGTSTP ignored, or its group orphaned), the command
// goes on at once.
void stop_with(RunningCommand& command, SignalHandling& signals, TerminalOwner& terminal, bool whole_job);

// The crash handler's way out: the command running, if one is, ended first,
// as an ending signal ends it; then the terminal given back.
void give_back_after_crash();

}  // namespace rumo
