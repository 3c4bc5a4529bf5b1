// The README's recipe for the idle screen of a Wayland desktop, run as a
// user meets it: the line in a headless sway's config, its timeout made a
// second. Once the session is idle, rumo runs in a full-screen foot, with
// its picture in foot's own text; a second idle period while it runs starts
// no second one; a key ends it, and the window that had the focus before
// has it again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_snapshot.h"
#include "foot_terminal.h"
#include "platform/screen/escape_sequences.h"
#include "polling.h"
#include "readme_lines.h"
#include "rumo_writes.h"
#include "scene_texts.h"
#include "temp_dir.h"
#include "tmux_session.h"
#include "wayland_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kDeadline{15000};
constexpr milliseconds kKeyTry{1500};
// Long enough for a second foot and rumo to start, had the lock let them.
constexpr milliseconds kSecondStart{1500};
const std::string kRecipeStart = "exec swayidle timeout 600 ";
const std::string kIdleSecond = "exec swayidle timeout 1 ";
// The window open before the session goes idle.
const std::string kBeforeApp = "before";

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(SwayIdleScreen, StartsRumoOnceWhenIdleAndAKeyGivesTheFocusBack) {
  const std::string recipe = readme_line(kRecipeStart);
  ASSERT_NE(recipe, "") << "README.md has no line beginning with '" << kRecipeStart << "'";
  TempFolder folder;
  const std::string& root = folder.path();
  // The recipe's `rumo` is the built one, its writes recorded; the second
  // swayidle counts the idle periods.
  const std::string bin = root + "/bin";
  std::filesystem::create_directories(bin);
  const std::string real_rumo = root + "/rumo-built";
  std::filesystem::copy_file(tested_rumo(), real_rumo);
  std::filesystem::copy_file(WRITE_LOG, root + "/write_log.so");
  const std::string runtime = root + "/run";
  const std::string log = runtime + "/rumo-writes";
  std::string wrapper = "#!/bin/sh\nexec env";
  for (const std::string& variable : write_log_env(root + "/write_log.so", log)) wrapper += " " + shell_quote(variable);
  std::ofstream(bin + "/rumo") << wrapper << " " << shell_quote(real_rumo) << " \"$@\"\n";
  for (const std::string& file : {bin, bin + "/rumo", real_rumo, root + "/write_log.so"}) chmod(file.c_str(), 0755);
  const std::string periods = runtime + "/idle-periods";
  const std::string config = "xwayland disable\nexec foot --app-id=" + kBeforeApp + "\n" + kIdleSecond +
                             recipe.substr(kRecipeStart.size()) + "\n" + kIdleSecond + "'echo idle >> " + periods +
                             "'\n";
  // The font foot needs, where foot looks first.
  const std::string foot_ini = runtime + "/.config/foot/foot.ini";
  std::filesystem::create_directories(std::filesystem::path(foot_ini).parent_path());
  std::ofstream(foot_ini) << foot_config(runtime);
  WaylandSession sway(
      root, config, {"PATH=" + bin + ":" + std::string(getenv("PATH")), "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  ASSERT_TRUE(poll_until([&] { return sway.focused(kBeforeApp); }, kDeadline)) << "no window before";

  ASSERT_TRUE(poll_until([&] { return holds(bytes_logged(log), kStripCharacter); }, kDeadline)) << "no rumo once idle";
  EXPECT_EQ(processes_logging_to(log), 1);
  EXPECT_TRUE(poll_until([&] { return sway.focused("rumo"); }, kDeadline)) << "rumo's foot has no focus";
  // The key that pipes foot's text is activity: the session goes idle again.
  std::optional<std::string> text;
  ASSERT_TRUE(poll_until(
      [&] {
        text = text_on_key(runtime, kScreenFile, [&] { sway.run(typed(kFootTextKey)); });
        return text && holds(*text, kStripCharacter);
      },
      kDeadline))
      << "foot's text shows no scene: " << text.value_or("");
  ASSERT_TRUE(poll_until([&] { return lines_of(read_file(periods)).size() >= 2; }, kDeadline))
      << "no second idle period";
  EXPECT_FALSE(poll_until([&] { return processes_logging_to(log) > 1 || sway.windows("rumo") > 1; }, kSecondStart))
      << "a second rumo started";

  // A key can be lost on the way in (wtype's new keyboard): it is typed
  // again until rumo has gone.
  ASSERT_TRUE(poll_until(
      [&] {
        sway.run(typed({"x"}));
        return poll_until([&] { return processes_logging_to(log) == 0; }, kKeyTry);
      },
      kDeadline))
      << "rumo did not end";
  const std::string bytes = bytes_logged(log);
  EXPECT_NE(bytes.find(kBanner, bytes.rfind(kAlternateScreenOff)), std::string::npos);
  EXPECT_TRUE(poll_until([&] { return sway.focused(kBeforeApp) && sway.windows("rumo") == 0; }, kDeadline))
      << "the focus is not back on the window before";
}

}  // namespace
}  // namespace rumo::testing
