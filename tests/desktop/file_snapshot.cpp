/*
 * Gets an emulator's text of its screen by way of a file. Old files are cleared, the key is
 * pressed, and the folder is polled until a new file holds text that has stopped changing.
 */
#include "file_snapshot.h"

#include <filesystem>
#include <thread>

#include "polling.h"
#include "tmux_session.h"

namespace rumo::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kSnapshotDeadline{3000};
// How long a file must keep its size to count as written whole.
constexpr milliseconds kSettled{60};

std::string file_of(const std::string& folder, const std::string& prefix) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    if (entry.path().filename().string().starts_with(prefix)) return entry.path().string();
  }
  return "";
}

}  // namespace

std::optional<std::string> text_on_key(const std::string& folder, const std::string& prefix,
                                       const std::function<void()>& press) {
  // The folder is searched anew after each removal, as several files may share the prefix. One
  // left behind could pass for the answer to this press.
  for (std::string old = file_of(folder, prefix); !old.empty(); old = file_of(folder, prefix)) {
    std::filesystem::remove(old);
  }
  press();
  std::string text;
  const bool came = poll_until(
      [&] {
        const std::string file = file_of(folder, prefix);
        if (file.empty()) return false;
        text = read_file(file);
        std::this_thread::sleep_for(kSettled);
        // An empty or still growing file sends the poll round again.
        return !text.empty() && read_file(file) == text;
      },
      kSnapshotDeadline);
  if (!came) return std::nullopt;
  return text;
}

}  // namespace rumo::testing
