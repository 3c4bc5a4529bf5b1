// The terminal emulators of X tested under Xvfb: xterm, kitty, urxvt, st
// and mlterm (mlterm_wide: with -a 2, which gives a character of ambiguous
// width two columns), each on a display of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop_terminal.h"

namespace rumo::testing {

// `name` is one of those; nothing for another name.
std::unique_ptr<DesktopTerminal> x_terminal(const std::string& name, const std::string& folder,
                                            const std::vector<std::string>& env);

}  // namespace rumo::testing
