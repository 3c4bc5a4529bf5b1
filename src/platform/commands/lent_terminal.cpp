#include "platform/commands/lent_terminal.h"

#include "platform/time/way_out_deadline.h"

namespace rumo {
namespace {

// How long a crash's way out waits for the command it ended: what the way
// out's whole time leaves to it after the give-back's patience.
constexpr std::int64_t kCrashCommandPatienceNs = kWayOutNs - kCrashPatienceNs;

}  // namespace

void stop_with(RunningCommand& command, SignalHandling& signals, TerminalOwner& terminal, bool whole_job) {
  if (!signals.can_stop()) {
    if (whole_job) command.resume(terminal.foreground_fd());
    return;
  }
  if (!whole_job) command.stop();
  terminal.take_back_for_stop(command.group(), kStopGiveBackPatienceNs);
  signals.stop(whole_job);
  terminal.lend_again(kStopGiveBackPatienceNs);
  command.resume(terminal.foreground_fd());
}

void give_back_after_crash() {
  TerminalOwner::give_back_from_handler(RunningCommand::end_from_handler(monotonic_now_ns() + kCrashCommandPatienceNs));
}

}  // namespace rumo
