// A Wayland desktop of a test's own: a headless sway with a runtime folder
// of its own and the programs run in it. sway refuses to run as root: a
// test run as root runs it, and every program in it, as kDesktopUid, a user
// with no account, which can read the files of the folder it is given; run
// as anyone else, it runs them as itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program_group.h"

namespace rumo::testing {

inline constexpr uid_t kDesktopUid = 61733;

class WaylandSession {
 public:
  // sway with `config`, in `folder`, which it and its programs may read;
  // `env` holds PATH. Throws when the compositor does not come up in time.
  WaylandSession(const std::string& folder, const std::string& config, std::vector<std::string> env);

  // Its programs' runtime folder (XDG_RUNTIME_DIR), theirs to write in.
  const std::string& runtime_dir() const { return runtime_dir_; }
  // `file` copied into the folder, where the desktop's user can run it;
  // the copy's path.
  std::string copy_in(const std::string& file) const;
  // A program that runs until the session ends, its output into `log`
  // unless that is "".
  void start(const std::vector<std::string>& argv, const std::string& log = "") { programs_->start(argv, log); }
  std::optional<int> run(const std::vector<std::string>& argv,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
    return programs_->run(argv, deadline);
  }
  std::optional<std::string> output_of(const std::vector<std::string>& argv,
                                       std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
    return programs_->output_of(argv, deadline);
  }
  // Whether a window whose app id is `app_id` has the keyboard's focus.
  bool focused(const std::string& app_id) const;
  // How many windows of that app id there are.
  int windows(const std::string& app_id) const;

 private:
  std::string folder_;
  std::string runtime_dir_;
  std::unique_ptr<ProgramGroup> programs_;
};

}  // namespace rumo::testing
