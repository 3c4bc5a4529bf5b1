// The settings of the sanitizer build, built into each of its programs so
// that they hold however a test starts one: under `env -i`, with an
// environment of its own, under faketime. ASAN_OPTIONS, UBSAN_OPTIONS and
// LSAN_OPTIONS, where set, come on top.
#include <sanitizer/lsan_interface.h>

#include <cstdlib>

// A report ends the program with this status, which no way out of rumo gives.
#define RUMO_REPORT_STATUS "99"

// Leaks are looked for when the program exits with a status; a signal's end
// skips the search. A preloaded libfaketime comes before the sanitizers'
// runtime. The fatal signals are rumo's own: its handlers give the terminal
// back before the program ends as the signal would end it.
extern "C" const char* __asan_default_options() {
  return "halt_on_error=1:detect_leaks=1:exitcode=" RUMO_REPORT_STATUS
         ":verify_asan_link_order=0:print_suppressions=0"
         ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:exitcode=" RUMO_REPORT_STATUS;
}

// glibc's newlocale keeps the copy of LOCPATH that it makes, which the tests
// of the Japanese locales set.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

// The search for leaks runs with the exit handlers, before the libraries'
// finalisers: after its own, libfaketime's file calls, which reading the
// symbols of a report takes, no longer work.
[[gnu::constructor]] static void search_for_leaks_at_exit() { std::atexit(__lsan_do_leak_check); }
