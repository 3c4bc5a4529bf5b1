// foot, the terminal of the Wayland desktop, in a headless sway of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop_terminal.h"
#include "wayland_session.h"

namespace rumo::testing {

// The file of `folder` that foot_config has the visible text piped to.
inline constexpr char kScreenFile[] = "screen";
// The font, and the key that pipes the visible text to that file, whole, in
// foot's configuration.
std::string foot_config(const std::string& folder);
// Types `keys` on the desktop's keyboard through a new virtual keyboard,
// whose first key the compositor may miss when sent at once: they wait.
std::vector<std::string> typed(const std::vector<std::string>& keys);
// The same for the key foot_config binds.
extern const std::vector<std::string> kFootTextKey;

std::unique_ptr<DesktopTerminal> foot_terminal(const std::string& folder, const std::vector<std::string>& env);

}  // namespace rumo::testing
