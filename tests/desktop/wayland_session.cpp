/*
 * Runs a headless sway in a given folder and answers questions about its windows. The constructor
 * prepares the folders and the config, starts sway and waits for its sockets; only then are the
 * variables added by which later programs reach it. Files pass through copy_in to get a copy that
 * the desktop's user may read and run, and focused and windows ask sway through swaymsg.
 */
#include "wayland_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "polling.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kCompositorStart{10000};

// Run by root, the programs are started through setpriv as kDesktopUid; for anyone else the prefix
// is empty and they keep the user of the test.
std::vector<std::string> as_desktop_user() {
  if (geteuid() != 0) return {};
  const std::string uid = std::to_string(kDesktopUid);
  return {"setpriv", "--reuid=" + uid, "--regid=" + uid, "--clear-groups"};
}

// The first file in `folder` whose name begins with `start` and does not end
// with `not_end`; "" when there is none.
std::string file_named(const std::string& folder, const std::string& start, const std::string& not_end) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(start) && !name.ends_with(not_end)) return name;
  }
  return "";
}

}  // namespace

WaylandSession::WaylandSession(const std::string& folder, const std::string& config, std::vector<std::string> env)
    : folder_(folder), runtime_dir_(folder + "/run") {
  std::filesystem::create_directories(runtime_dir_);
  chmod(runtime_dir_.c_str(), 0700);
  if (geteuid() == 0) {
    // The folder open to the desktop's user, its runtime folder theirs.
    chmod(folder_.c_str(), 0755);
    // With mode 0700 only the owner gets in, so without this sway, no longer root, could not make
    // its sockets there.
    if (chown(runtime_dir_.c_str(), kDesktopUid, kDesktopUid) != 0) throw std::runtime_error("chown " + runtime_dir_);
  }
  const std::string config_file = folder_ + "/sway.config";
  std::ofstream(config_file) << config;
  chmod(config_file.c_str(), 0644);
  // wlroots reads the WLR_ variables: no real screen, no input device needed at the start, and
  // drawing in software.
  env.insert(env.end(),
             {"HOME=" + runtime_dir_,
              "XDG_RUNTIME_DIR=" + runtime_dir_,
              "WLR_BACKENDS=headless",
              "WLR_LIBINPUT_NO_DEVICES=1",
              "WLR_RENDERER=pixman"});
  programs_ = std::make_unique<ProgramGroup>(env, as_desktop_user());
  programs_->start({"sway", "-c", config_file}, folder_ + "/sway.log");
  std::string display, ipc;
  const bool up = poll_until(
      [&] {
        // The display's lock file begins with the same name, wayland-1.lock beside wayland-1, and
        // must not be taken for the socket.
        display = file_named(runtime_dir_, "wayland-", ".lock");
        ipc = file_named(runtime_dir_, "sway-ipc.", ".lock");
        return !display.empty() && !ipc.empty();
      },
      kCompositorStart);
  if (!up) throw std::runtime_error("sway did not come up; it said:\n" + read_file(folder_ + "/sway.log"));
  // These names are known only once sway has made the sockets. The display is a name within
  // XDG_RUNTIME_DIR, while SWAYSOCK needs the full path.
  programs_->add_variable("WAYLAND_DISPLAY=" + display);
  programs_->add_variable("SWAYSOCK=" + runtime_dir_ + "/" + ipc);
}

std::string WaylandSession::copy_in(const std::string& file) const {
  const std::string copy = folder_ + "/" + std::filesystem::path(file).filename().string();
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  chmod(copy.c_str(), 0755);
  return copy;
}

bool WaylandSession::focused(const std::string& app_id) const {
  // The nop changes nothing; its exit status is the answer, as swaymsg fails when no window meets
  // the criteria.
  return run({"swaymsg", "[app_id=\"^" + app_id + "$\" con_id=__focused__]", "nop"}) == 0;
}

// Gives -1 when swaymsg yields no tree, to keep that apart from 0, no such window. The count rests
// on the exact spacing of the JSON, one blank after the colon.
int WaylandSession::windows(const std::string& app_id) const {
  const std::optional<std::string> tree = output_of({"swaymsg", "-t", "get_tree"});
  if (!tree) return -1;
  const std::string field = "\"app_id\": \"" + app_id + "\"";
  int count = 0;
  for (std::size_t at = tree->find(field); at != std::string::npos; at = tree->find(field, at + 1)) ++count;
  return count;
}

}  // namespace rumo::testing
