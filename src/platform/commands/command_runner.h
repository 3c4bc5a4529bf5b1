// Runs one command line through a command interpreter and waits for it.
#pragma once

#include <signal.h>

#include <string>

#include "platform/process/waiter.h"

namespace rumo {

// Runs `interpreter` (looked up on PATH when it holds no "/") with the
// arguments "-c", "--" and `command`, with `defaults` at their default
// disposition and `mask` as its signal mask, and returns when it has ended
// or could not be started. The wait watches the child alone: the keys are
// its own while it runs.
void run_interpreter(const char* interpreter, const std::string& command, const sigset_t& defaults,
                     const sigset_t& mask, Waits& waits);

}  // namespace rumo
