// Emulators that give their text of the screen as a file, on a key.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rumo::testing {

// Removes every file of `folder` whose name begins with `prefix`, runs
// `press`, and gives the text of the file of that prefix that it makes once
// the file has stopped growing; nothing when none comes in time.
std::optional<std::string> text_on_key(const std::string& folder, const std::string& prefix,
                                       const std::function<void()>& press);

}  // namespace rumo::testing
