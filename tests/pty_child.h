// Test support: a ChildSession as the process tests start it, running a
// whole program or a body that drives a RealPlatform in the child, with
// LC_ALL C.UTF-8 and TERM xterm unless the options say otherwise.
#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "child_session.h"
#include "platform/real_platform.h"
#include "scene_texts.h"

namespace rumo::testing {

struct ChildOptions : SessionOptions {
  // For a body: the characters of the platform's width probe, and whether
  // the platform watches commands through process descriptors.
  std::vector<SjisText> probe_characters;
  bool process_descriptors = true;
  GiveBackSeam give_back_seam = nullptr;
  WriteSeam write_seam = nullptr;
};

class PtyChild : public ChildSession {
 public:
  using Body = std::function<void(RealPlatform&)>;
  // The child ends with the body's exit, or with exit_program when the body returns.
  PtyChild(Body body, ChildOptions options = {});
  // The child runs `program` with options.args, in the environment options.env makes.
  PtyChild(const std::string& program, ChildOptions options);
};

// The terminal settings that matter for a program that borrows a terminal.
bool same_settings(const termios& a, const termios& b);
// No line editing, echo, signal keys or flow control, reads that return at once.
bool is_raw(const termios& t);

// What taking the terminal writes first: the alternate screen.
inline constexpr std::string_view kTakeBytes = "\x1b[?1049h";
// What a terminal gets back on the way out: the cursor and the user's
// screen, after the prompt's line below the scene.
inline constexpr std::string_view kGiveBackBytes = "\x1b[?25h\x1b[?1049l";
inline constexpr std::string_view kBelowScene = "\x1b[11;1H\r\n";
inline const std::string kWayOut = std::string(kBelowScene) + std::string(kGiveBackBytes);

bool ends_with(std::string_view text, std::string_view tail);
// The rows of an 80 x 25 terminal that drew `output`, trailing blanks off;
// the alternate screen is not told apart from the user's.
std::vector<std::string> screen_of(std::string_view output);
// For wait statuses; -1, a child still running at its deadline, is neither.
bool exited_with(int status, int code);
bool killed_by(int status, int signo);

// A body for PtyChild: ticks and reports every key as "[code]" until a "q"
// comes, after writing "ready".
void echo_keys_until_q(RealPlatform& p);

}  // namespace rumo::testing
