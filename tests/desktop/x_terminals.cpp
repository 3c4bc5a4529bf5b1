#include "x_terminals.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "file_snapshot.h"
#include "polling.h"
#include "tmux_session.h"
#include "x_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;

const std::string kCjkFont = "Noto Sans Mono CJK JP";
const std::string kSize = std::to_string(kTerminalColumns) + "x" + std::to_string(kTerminalRows);
// A key that each terminal here binds to giving its text, so that rumo never
// gets it.
const std::string kTextKey = "ctrl+shift+F12";

std::vector<std::string> joined_env(std::vector<std::string> env, const std::vector<std::string>& more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// With no window manager, a window opens at the top left and the keyboard
// goes to the window under the pointer: the pointer is put there first.
class XTerminal : public DesktopTerminal {
 public:
  XTerminal(const std::string& folder, const std::vector<std::string>& env)
      : folder_(folder),
        home_(folder + "/home"),
        x_(joined_env(env, {"HOME=" + home_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"}), folder + "/Xvfb.log") {
    std::filesystem::create_directories(home_);
    x_.run({"xdotool", "mousemove", "40", "40"});
  }

  std::string rumo() const override { return tested_rumo(); }
  std::string write_log_library() const override { return WRITE_LOG; }
  std::string writable_dir() const override { return folder_; }
  void start(const std::string& command) override { x_.start(argv({"sh", "-c", command}), folder_ + "/terminal.log"); }
  void type(char letter) override { press(std::string(1, letter)); }
  // To another of its cells, which a terminal reports.
  void move_pointer() override { x_.run({"xdotool", "mousemove", "80", "80"}); }

 protected:
  // The words that start the terminal running `program`.
  virtual std::vector<std::string> argv(const std::vector<std::string>& program) const = 0;
  void press(const std::string& key) const { x_.run({"xdotool", "key", key}); }

  const std::string folder_;
  const std::string home_;
  XSession x_;
};

std::vector<std::string> with(std::vector<std::string> words, const std::vector<std::string>& program) {
  words.insert(words.end(), program.begin(), program.end());
  return words;
}

// Its print-immediate action writes the screen to a file named after the
// time; a wide character is followed by U+FFFF there.
class Xterm : public XTerminal {
 public:
  using XTerminal::XTerminal;
  std::optional<std::string> screen_text() override {
    return text_on_key(folder_, "xterm-screen", [&] { press(kTextKey); });
  }

 private:
  std::vector<std::string> argv(const std::vector<std::string>& program) const override {
    return with({"xterm",
                 "-xrm",
                 "XTerm*printFileImmediate: " + folder_ + "/xterm-screen",
                 "-xrm",
                 "XTerm*printOptsImmediate: 1",
                 "-xrm",
                 "XTerm*VT100.translations: #override Ctrl Shift <Key>F12: print-immediate()",
                 "-fa",
                 "DejaVu Sans Mono",
                 "-fd",
                 kCjkFont,
                 "-geometry",
                 kSize,
                 "-e"},
                program);
  }
};

// Asked over its socket: no key at all.
class Kitty : public XTerminal {
 public:
  Kitty(const std::string& folder, const std::vector<std::string>& env)
      : XTerminal(folder, joined_env(env, {"LIBGL_ALWAYS_SOFTWARE=1"})), socket_("unix:" + folder + "/kitty.socket") {}
  std::optional<std::string> screen_text() override {
    return x_.output_of({"kitty", "@", "--to", socket_, "get-text"});
  }

 private:
  std::vector<std::string> argv(const std::vector<std::string>& program) const override {
    return with({"kitty",
                 "--config",
                 "NONE",
                 "-o",
                 "allow_remote_control=yes",
                 "--listen-on",
                 socket_,
                 "-o",
                 "remember_window_size=no",
                 "-o",
                 "initial_window_width=" + std::to_string(kTerminalColumns) + "c",
                 "-o",
                 "initial_window_height=" + std::to_string(kTerminalRows) + "c",
                 "-o",
                 "font_family=" + kCjkFont},
                program);
  }
  std::string socket_;
};

// An extension of its own writes each row's text, a wide character followed
// by U+FFFF, to a file, and renames it when it is whole.
class Urxvt : public XTerminal {
 public:
  Urxvt(const std::string& folder, const std::vector<std::string>& env) : XTerminal(folder, env) {
    std::filesystem::create_directories(folder_ + "/urxvt");
    const std::string screen = folder_ + "/urxvt-screen";
    const std::string partial = folder_ + "/.urxvt-screen-partial";
    std::ofstream(folder_ + "/urxvt/rumo_screen")
        << "#! perl\n"
        << "sub on_action {\n"
        << "   my ($self, $action) = @_;\n"
        << "   return () unless $action eq 'dump';\n"
        << "   open my $out, '>:utf8', '" << partial << "' or return ();\n"
        << "   print $out $self->ROW_t($_), \"\\n\" for 0 .. $self->nrow - 1;\n"
        << "   close $out;\n"
        << "   rename '" << partial << "', '" << screen << "';\n"
        << "   ()\n"
        << "}\n";
  }
  std::optional<std::string> screen_text() override {
    return text_on_key(folder_, "urxvt-screen", [&] { press(kTextKey); });
  }

 private:
  std::vector<std::string> argv(const std::vector<std::string>& program) const override {
    return with({"urxvt",
                 "-perl-lib",
                 folder_ + "/urxvt",
                 "-pe",
                 "rumo_screen",
                 "-xrm",
                 "URxvt.keysym.C-S-F12: rumo_screen:dump",
                 "-fn",
                 "xft:" + kCjkFont + ":pixelsize=14",
                 "-geometry",
                 kSize,
                 "-e"},
                program);
  }
};

// Started with -o, it copies all it gets to the file (its printer), until
// Ctrl+Print turns that off; Shift+Print then appends the screen, a wide
// character followed by a NUL.
class St : public XTerminal {
 public:
  using XTerminal::XTerminal;
  std::optional<std::string> screen_text() override {
    if (!printer_off_) {
      press("ctrl+Print");
      // Off once the file no longer grows with what rumo draws.
      if (!poll_until([&] { return settled(); }, milliseconds(5000))) return std::nullopt;
      printer_off_ = true;
    }
    const std::size_t before = read_file(printer()).size();
    press("shift+Print");
    std::string text;
    if (!poll_until(
            [&] {
              text = read_file(printer()).substr(before);
              return !text.empty() && settled();
            },
            milliseconds(3000))) {
      return std::nullopt;
    }
    return read_file(printer()).substr(before);
  }

 private:
  std::vector<std::string> argv(const std::vector<std::string>& program) const override {
    return with({"stterm", "-o", printer(), "-f", kCjkFont + ":pixelsize=14", "-g", kSize, "-e"}, program);
  }
  std::string printer() const { return folder_ + "/st-printer"; }
  bool settled() const {
    const std::size_t size = read_file(printer()).size();
    std::this_thread::sleep_for(milliseconds(200));
    return read_file(printer()).size() == size;
  }
  bool printer_off_ = false;
};

// Its snapshot action, bound to the key in ~/.mlterm/key, writes the screen
// to a file named after the terminal and the time. It gives a character of
// ambiguous width `ambiguous_width` columns (its -a).
class Mlterm : public XTerminal {
 public:
  Mlterm(const std::string& folder, const std::vector<std::string>& env, int ambiguous_width)
      : XTerminal(folder, env), ambiguous_width_(ambiguous_width) {
    std::filesystem::create_directories(home_ + "/.mlterm");
    std::ofstream(home_ + "/.mlterm/key") << "Control+Shift+F12=\"proto:snapshot\"\n";
    std::ofstream(home_ + "/.mlterm/aafont") << "DEFAULT=" << kCjkFont << "\nISO10646_UCS4_1=" << kCjkFont << "\n";
  }
  std::optional<std::string> screen_text() override {
    return text_on_key(home_ + "/.mlterm", "pts", [&] { press(kTextKey); });
  }
  int ambiguous_width() const override { return ambiguous_width_; }

 private:
  std::vector<std::string> argv(const std::vector<std::string>& program) const override {
    return with({"mlterm", "--type=xft", "-w", "14", "-a", std::to_string(ambiguous_width_), "-g", kSize, "-e"},
                program);
  }
  int ambiguous_width_;
};

}  // namespace

std::unique_ptr<DesktopTerminal> x_terminal(const std::string& name, const std::string& folder,
                                            const std::vector<std::string>& env) {
  if (name == "xterm") return std::make_unique<Xterm>(folder, env);
  if (name == "kitty") return std::make_unique<Kitty>(folder, env);
  if (name == "urxvt") return std::make_unique<Urxvt>(folder, env);
  if (name == "st") return std::make_unique<St>(folder, env);
  if (name == "mlterm") return std::make_unique<Mlterm>(folder, env, 1);
  if (name == "mlterm_wide") return std::make_unique<Mlterm>(folder, env, 2);
  return nullptr;
}

}  // namespace rumo::testing
