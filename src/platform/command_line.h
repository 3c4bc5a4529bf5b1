// The system's own command line as one text.
#pragma once

#include <span>
#include <string>

namespace rumo {

// The arguments after the program name joined by single blanks, less one
// leading blank; kept whole however long.
std::string command_tail_of(std::span<char* const> args);

}  // namespace rumo
