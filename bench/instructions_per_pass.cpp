// User instructions of a whole pass: rumo under valgrind's callgrind, which
// writes its counts anew each time the pass begins, so that one part of its
// output is one pass. Unpaced, a pass takes a fraction of a second, and what
// the clock has the scene draw differs from one to the next: in 12 seconds of
// a minute the star is drawn again at every tick, and a new minute redraws
// the clock line. The least of the passes of some seconds is one without.
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "child_session.h"
#include "figures.h"

namespace rumo_bench {
namespace {

// Entered once a pass, as it begins: the first step of the choreography.
constexpr const char* kPassStart = "rumo::Scene::mount_sequence()";
// Callgrind's parts: 1 the start-up, 2 the first pass, with every character's
// first conversion, then one for each pass after it.
constexpr int kFirstCountedPart = 3;
// Longer than any run of the star's seconds, so that one pass at least falls
// in none.
constexpr double kCountedSeconds = 4;
constexpr double kPartsTimeout = 60;  // seconds
constexpr auto kExitTimeout = std::chrono::seconds(20);

// A function as callgrind names it, without its return type, parameters and
// the compiler's note of a specialised copy.
std::string short_name(std::string name) {
  if (const std::size_t clone = name.find(" [clone "); clone != std::string::npos) name.resize(clone);
  if (name.ends_with(" const")) name.resize(name.size() - 6);
  if (name.ends_with(')')) {
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
      if (name[i] == ')') ++depth;
      if (name[i] == '(' && --depth == 0) {
        if (i > 0) name.resize(i);  // not a name of valgrind's own, "(below main)"
        break;
      }
    }
  }
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<' || name[i] == '(') ++depth;
    if (name[i] == '>' || name[i] == ')') --depth;
    if (name[i] == ' ' && depth == 0) start = i + 1;
  }
  return name.substr(start);
}

// Each function's own instructions in one part of callgrind's output
// (uncompressed names and positions, instructions the only event): every cost
// line but the one after a call, which is the callee's. callgrind_annotate
// reads the calls under way when the part began (calls=0) as their caller's
// own cost, and so puts main and the choreography at the top.
// Nothing when the part is not one of a whole pass.
std::optional<Instructions> read_part(const std::filesystem::path& file, std::size_t top) {
  std::ifstream in(file);
  std::map<std::string, double> own;
  std::string function;
  bool after_call = false;
  bool triggered = false;
  double summary = NAN;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("fn=")) {
      function = line.substr(3);
    } else if (line.starts_with("calls=")) {
      after_call = true;
    } else if (line.starts_with("summary:")) {
      summary = std::stod(line.substr(8));
    } else if (line.starts_with("desc: Trigger: --dump-before=")) {
      triggered = true;
    } else if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+' ||
                                 line[0] == '-' || line[0] == '*')) {
      std::istringstream fields(line);
      std::string position;
      double cost = 0;
      fields >> position >> cost;
      if (!after_call) own[short_name(function)] += cost;
      after_call = false;
    }
  }
  if (!triggered || std::isnan(summary)) return std::nullopt;
  Instructions result;
  result.pass = summary;
  for (const auto& [name, cost] : own) result.top.push_back({name, cost});
  std::ranges::sort(result.top, std::greater{}, &Instructions::Function::instructions);
  if (result.top.size() > top) result.top.resize(top);
  return result;
}

}  // namespace

Instructions measure_instructions(const std::string& rumo, const std::string& valgrind, std::size_t top) {
  std::string folder = (std::filesystem::temp_directory_path() / "rumo-callgrind-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot make a folder for callgrind");
  struct Removed {
    std::string folder;
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } removed{folder};
  const std::filesystem::path out = std::filesystem::path(folder) / "pass";
  SessionOptions options;
  options.env = rumo_environment();
  options.env["RUMO_TICKS_PER_SECOND"] = std::string("0");
  options.answer_width = kProbeAnswerWidth;
  options.keep_output = false;
  options.args = {"--tool=callgrind",
                  "--callgrind-out-file=" + out.string(),
                  "--log-file=" + folder + "/log",
                  std::string("--dump-before=") + kPassStart,
                  "--compress-strings=no",
                  "--compress-pos=no",
                  rumo};
  auto part = [&out](int number) { return std::filesystem::path(out.string() + "." + std::to_string(number)); };
  ChildSession session(valgrind, options);
  ChildSession* const self[] = {&session};
  std::error_code error;
  // Each part is written as the pass after it begins, and is whole once
  // valgrind has ended.
  double first_seen = NAN;
  const bool written = pump(self, monotonic_seconds() + kPartsTimeout, [&] {
    if (std::isnan(first_seen) && std::filesystem::exists(part(kFirstCountedPart), error)) {
      first_seen = monotonic_seconds();
    }
    return monotonic_seconds() >= first_seen + kCountedSeconds;
  });
  session.write("x");
  session.finish(0, kExitTimeout);
  if (!written) throw std::runtime_error("callgrind saw no whole pass in " + std::to_string(kPartsTimeout) + " s");
  std::optional<Instructions> least;
  std::size_t passes = 0;
  for (int number = kFirstCountedPart; std::filesystem::exists(part(number), error); ++number) {
    std::optional<Instructions> pass = read_part(part(number), top);
    if (!pass) continue;
    ++passes;
    if (!least || pass->pass < least->pass) least = std::move(pass);
  }
  if (!least) throw std::runtime_error("callgrind's parts held no whole pass");
  least->passes = passes;
  return *least;
}

}  // namespace rumo_bench
