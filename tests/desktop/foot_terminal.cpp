#include "foot_terminal.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "file_snapshot.h"
#include "polling.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

// A new virtual keyboard's first key goes missing when it comes at once.
const std::vector<std::string> kTypeSlowly = {"wtype", "-s", "100"};

// A window of that app id floats, keeping the size it asks for, in the
// middle of the output.
const std::string kPictureApp = "picture";
const std::string kOutputSize = "1024x768";
const std::string kMiddleX = "512";
const std::string kMiddleY = "384";

std::vector<std::string> with_utf8(std::vector<std::string> env) {
  env.insert(env.end(), {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  return env;
}

class Foot : public DesktopTerminal {
 public:
  Foot(const std::string& folder, const std::vector<std::string>& env)
      : sway_(folder,
              "xwayland disable\noutput HEADLESS-1 resolution " + kOutputSize + "\nfor_window [app_id=\"^" +
                  kPictureApp + "$\"] floating enable\n",
              with_utf8(env)),
        rumo_(sway_.copy_in(tested_rumo())),
        write_log_(sway_.copy_in(WRITE_LOG)),
        config_(folder + "/foot.ini") {
    std::ofstream(config_) << foot_config(sway_.runtime_dir());
    chmod(config_.c_str(), 0644);
    // The pointer is there before foot, which then takes its events.
    const std::string said = sway_.runtime_dir() + "/virtual-pointer";
    sway_.start({sway_.copy_in(VIRTUAL_POINTER)}, said);
    if (!poll_until([&] { return read_file(said) == "ready\n"; }, std::chrono::seconds(10))) {
      throw std::runtime_error("no virtual pointer: " + read_file(said));
    }
  }

  std::string rumo() const override { return rumo_; }
  std::string write_log_library() const override { return write_log_; }
  std::string writable_dir() const override { return sway_.runtime_dir(); }
  void start(const std::string& command) override {
    sway_.start({"foot",
                 "-c",
                 config_,
                 "--app-id=" + kPictureApp,
                 "--window-size-chars=" + std::to_string(kTerminalColumns) + "x" + std::to_string(kTerminalRows),
                 "sh",
                 "-c",
                 command},
                sway_.runtime_dir() + "/foot.log");
  }
  std::optional<std::string> screen_text() override {
    return text_on_key(sway_.runtime_dir(), kScreenFile, [&] { sway_.run(typed(kFootTextKey)); });
  }
  void type(char letter) override { sway_.run(typed({std::string(1, letter)})); }
  // Onto the middle of the output, where the window floats: the pointer
  // enters it, and then moves to another of its cells, which a terminal
  // reports.
  void move_pointer() override {
    sway_.run({"swaymsg", "seat", "-", "cursor", "set", kMiddleX, kMiddleY});
    sway_.run({"swaymsg", "seat", "-", "cursor", "move", "40", "40"});
  }

 private:
  WaylandSession sway_;
  std::string rumo_;
  std::string write_log_;
  std::string config_;
};

}  // namespace

const std::vector<std::string> kFootTextKey = {"-M", "ctrl", "-M", "shift", "-k", "F12", "-m", "shift", "-m", "ctrl"};

std::string foot_config(const std::string& folder) {
  const std::string partial = folder + "/.screen-partial";
  return "font=Noto Sans Mono CJK JP:pixelsize=14\n"
         "[key-bindings]\n"
         "pipe-visible=[sh -c \"cat > " +
         partial + " && mv " + partial + " " + folder + "/" + kScreenFile + "\"] Control+Shift+F12\n";
}

std::vector<std::string> typed(const std::vector<std::string>& keys) {
  std::vector<std::string> argv = kTypeSlowly;
  argv.insert(argv.end(), keys.begin(), keys.end());
  return argv;
}

std::unique_ptr<DesktopTerminal> foot_terminal(const std::string& folder, const std::vector<std::string>& env) {
  return std::make_unique<Foot>(folder, env);
}

}  // namespace rumo::testing
