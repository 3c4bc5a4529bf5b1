// Runs one command line through a command interpreter and waits for it.
#pragma once

#include <signal.h>

#include <functional>
#include <string>

namespace rumo {

// Runs `interpreter` (looked up on PATH when it holds no "/") with the
// arguments "-c", "--" and `command`, with `defaults` at their default
// disposition and `mask` as its signal mask, and returns when it has ended
// or could not be started. `on_interrupt` is called when a signal breaks the wait.
void run_interpreter(const char* interpreter, const std::string& command, const sigset_t& defaults,
                     const sigset_t& mask, const std::function<void()>& on_interrupt);

}  // namespace rumo
