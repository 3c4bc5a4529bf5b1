// What the program was started with, read and checked before the terminal
// is touched.
#pragma once

#include <cstdint>
#include <string>

#include "platform/process/fd_io.h"
#include "platform/terminal/screen_device.h"
#include "platform/terminal/terminal_owner.h"

namespace rumo {

struct StartUp {
  std::uint32_t ticks_per_second = 0;
  std::string command_tail;
  // -m: the terminal is asked for the pointer's reports, each a key.
  bool mouse = false;
  std::string codeset;  // as nl_langinfo(CODESET) gives it
  // The columns of an ambiguous-width character; 0: the terminal is asked.
  int ambiguous_width = 0;
  ScreenDevice screen;
  // Standard input, or the screen's own descriptor when standard input is
  // the same terminal under whatever name.
  int keyboard_fd = 0;
  int stdout_fd = 1;
  bool stdout_is_screen = true;  // the same descriptor, or the same terminal
  // A command's end is watched through a process descriptor where the
  // kernel has them; without, SIGCHLD alone tells of it.
  bool process_descriptors = true;
  // What a test plants between the steps of giving the terminal back.
  GiveBackSeam give_back_seam = nullptr;
  // What a test plants between a write to the screen and its count.
  WriteSeam write_seam = nullptr;
};

// Takes the locale, answers the options, reads the tick rate and the command
// line and opens the screen. Ends the program before the terminal is touched:
// with status 0 for an option it answered, 1 for anything it refuses or an
// answer it could not write, and as a gone reader ends a program when
// standard output is a pipe nobody reads.
StartUp start_up(int argc, char** argv);

}  // namespace rumo
