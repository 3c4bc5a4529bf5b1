// A terminal emulator that a case starts on a display or compositor of its
// own, 80 x 25, with a font that holds every character of the scene, and
// that gives its own text of its screen on a key that does not reach the
// program in it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rumo::testing {

inline constexpr int kTerminalRows = 25;
inline constexpr int kTerminalColumns = 80;

class DesktopTerminal {
 public:
  virtual ~DesktopTerminal() = default;

  // Where the program the terminal runs and the preloaded write log are to
  // be found by it, and a folder where it may write.
  virtual std::string rumo() const = 0;
  virtual std::string write_log_library() const = 0;
  virtual std::string writable_dir() const = 0;
  // Starts the terminal running `command` through sh.
  virtual void start(const std::string& command) = 0;
  // Its text of the screen it shows now; nothing when it gave none in time.
  virtual std::optional<std::string> screen_text() = 0;
  // Types `letter` on the terminal's keyboard.
  virtual void type(char letter) = 0;
  // Moves the pointer from where it was, over the terminal.
  virtual void move_pointer() = 0;
  // The columns it gives a character of ambiguous width.
  virtual int ambiguous_width() const { return 1; }
};

// The terminal named `name` (xterm, kitty, urxvt, st, mlterm, mlterm_wide,
// foot), its files and display in `folder`; `env` holds PATH.
std::unique_ptr<DesktopTerminal> desktop_terminal(const std::string& name, const std::string& folder,
                                                  const std::vector<std::string>& env);

}  // namespace rumo::testing
