#include "traced_pass.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "counted_pass.h"

namespace rumo_bench {
namespace {

// What the window's size is read with.
constexpr std::string_view kSizeRead = "TIOCGWINSZ";

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number at the front of `text`, or `otherwise`.
long long number(std::string_view text, long long otherwise) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return otherwise;
  return std::stoll(std::string(text));
}

// The result after the last " = " of a line, which strace lines up in a
// column of its own; -1 for none or "?".
long long result_of(std::string_view line) {
  const std::size_t equals = line.rfind(" = ");
  return equals == std::string_view::npos ? -1 : number(line.substr(equals + 3), -1);
}

// The arguments of a call from just after its opening parenthesis.
void read_arguments(std::string_view args, TracedCall& call) {
  const std::size_t comma = args.find(", ");
  call.first = number(args, -1);
  if (comma == std::string_view::npos) return;
  const std::string_view rest = args.substr(comma + 2);
  call.second = std::string(rest.substr(0, std::min(rest.find(','), rest.find(')'))));
}

}  // namespace

std::vector<TracedCall> calls_of(std::string_view log, const std::string& program) {
  std::vector<TracedCall> calls;
  // The program's call cut by another process's line.
  std::optional<TracedCall> unfinished;
  std::string pid;  // the program's, once it has run
  const std::string exec = "execve(\"" + program + "\",";
  std::istringstream lines{std::string(log)};
  for (std::string text; std::getline(lines, text);) {
    std::string_view line = text;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string who(line.substr(0, blank));
    // strace lines the calls up after the process ids.
    line.remove_prefix(std::min(line.find_first_not_of(' ', blank), line.size()));
    if (pid.empty()) {
      if (line.starts_with(exec) && result_of(line) == 0) pid = who;
      continue;
    }
    if (who != pid || line.starts_with("+++") || line.starts_with("---")) continue;
    if (line.starts_with("<... ")) {
      if (!unfinished) continue;
      unfinished->result = result_of(line);
      calls.push_back(*unfinished);
      unfinished.reset();
      continue;
    }
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos) continue;
    TracedCall call;
    call.name = std::string(line.substr(0, open));
    read_arguments(line.substr(open + 1), call);
    if (line.ends_with("<unfinished ...>")) {
      unfinished = call;
      continue;
    }
    call.result = result_of(line);
    calls.push_back(call);
  }
  return calls;
}

TracedRun::TracedRun(const std::string& strace, const std::string& rumo, SessionOptions options, bool controlling)
    : rumo_(rumo), controlling_(controlling) {
  std::string path = (std::filesystem::temp_directory_path() / "rumo-trace-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot make the trace log");
  close(fd);
  log_ = path;
  options.keep_output = true;
  options.keep_arrivals = true;
  options.args = {"-f", "-qq", "-s", "0", "-e", "signal=none", "-o", log_, "--"};
  if (!controlling) options.args.insert(options.args.end(), {"setsid", "-w"});
  options.args.push_back(rumo);
  session_ = std::make_unique<ChildSession>(strace, options);
}

TracedRun::~TracedRun() {
  session_.reset();
  unlink(log_.c_str());
}

TracedPass TracedRun::count() const {
  const std::vector<TracedCall> calls = calls_of(read_all(log_), rumo_);
  // The writes, as the call counter would have recorded them, and where
  // each stands among the calls.
  std::vector<WriteRecord> writes;
  std::vector<std::size_t> write_at;
  std::uint64_t ppolls = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "ppoll") ++ppolls;
    if (calls[i].name != "write") continue;
    writes.push_back({static_cast<std::int32_t>(calls[i].first), calls[i].result, ppolls, 0});
    write_at.push_back(i);
  }
  TracedPass traced;
  traced.controlling = controlling_;
  traced.pass = count_pass(session_->output(), writes);
  for (std::size_t i = write_at[traced.pass.first_write] + 1; i <= write_at[traced.pass.last_write]; ++i) {
    ++traced.calls[calls[i].name];
    if (calls[i].name == "ioctl" && calls[i].second == kSizeRead) ++traced.size_reads;
  }
  return traced;
}

}  // namespace rumo_bench
