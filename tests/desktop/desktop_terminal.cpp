/*
 * Chooses the emulator by name: foot goes to foot_terminal, and every other name, known or not,
 * passes on to x_terminal.
 */
#include "desktop_terminal.h"

#include "foot_terminal.h"
#include "x_terminals.h"

namespace rumo::testing {

std::unique_ptr<DesktopTerminal> desktop_terminal(const std::string& name, const std::string& folder,
                                                  const std::vector<std::string>& env) {
  if (name == "foot") return foot_terminal(folder, env);
  return x_terminal(name, folder, env);
}

}  // namespace rumo::testing
