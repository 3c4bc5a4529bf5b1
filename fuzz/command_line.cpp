// The command line's assembly from arguments: the input split at its NULs,
// as main gets its arguments, the program's name first; each argument, and
// the vector of them, in a block of exactly its size, so that nothing is
// read past them. Help and version come only for their option alone; -m
// only first, followed by the command line or "--" and the command line; a
// refusal is two lines of printable ASCII that quote the refused argument in
// full; otherwise the command tail is the arguments after the options as
// they stood, each NUL between them a blank, less one leading blank.
#include "platform/startup/command_line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "shown_safely.h"

namespace {

using rumo::CommandLineRequest;
using rumo::fuzz::require;

constexpr std::string_view kTryHelp = "Try 'rumo --help'.\n";

// The arguments of `input`, NUL-terminated each, none for an empty input.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::string_view input) {
    for (std::size_t start = 0; !input.empty() && start <= input.size();) {
      const std::size_t end = std::min(input.find('\0', start), input.size());
      words_.push_back(input.substr(start, end - start));
      offsets_.push_back(end + 1);
      start = end + 1;
    }
    pointers_ = std::make_unique<char*[]>(words_.size());
    for (std::size_t i = 0; i < words_.size(); ++i) {
      strings_.push_back(std::make_unique<char[]>(words_[i].size() + 1));
      std::ranges::copy(words_[i], strings_.back().get());
      pointers_[i] = strings_.back().get();
    }
  }
  std::span<char* const> argv() const { return {pointers_.get(), words_.size()}; }
  std::span<const std::string_view> words() const { return words_; }
  // Where the input goes on after argument `i` and its NUL.
  std::size_t after(std::size_t i) const { return offsets_[i]; }

 private:
  std::vector<std::string_view> words_;
  std::vector<std::size_t> offsets_;
  std::vector<std::unique_ptr<char[]>> strings_;
  std::unique_ptr<char*[]> pointers_;
};

bool alone(std::span<const std::string_view> options, std::string_view short_form, std::string_view long_form) {
  return options.size() == 1 && (options[0] == short_form || options[0] == long_form);
}

// Two lines: "rumo: WHAT 'ARGUMENT'" and the pointer to the help.
void check_refusal(std::string_view lines, std::string_view argument) {
  require(lines.ends_with(kTryHelp), "a refusal points to the help");
  const std::string_view first = lines.substr(0, lines.size() - kTryHelp.size());
  require(first.starts_with("rumo: ") && first.ends_with("'\n"), "a refusal opens with one line of its own");
  const std::string_view body = first.substr(0, first.size() - 1);
  require(rumo::fuzz::printable_ascii(body), "nothing but printable ASCII reaches the terminal");
  const std::size_t quote = body.find('\'');
  require(quote + 1 < body.size(), "the refusal quotes the argument");
  require(rumo::fuzz::unescaped(body.substr(quote + 1, body.size() - quote - 2)) == std::string(argument),
          "the refused argument is shown in full");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rumo::fuzz::HeapCopy copy(data, size);
  const std::string_view input(reinterpret_cast<const char*>(copy.bytes().data()), size);
  const ArgumentVector args(input);
  const rumo::Arguments read = rumo::read_arguments(args.argv());

  const std::span<const std::string_view> words = args.words().empty() ? args.words() : args.words().subspan(1);
  const bool option = !words.empty() && words[0].starts_with('-');
  const bool end_of_options = option && words[0] == "--";
  const bool help = alone(words, "-h", "--help");
  const bool version = alone(words, "-V", "--version");
  const bool mouse = option && (words[0] == "-m" || words[0] == "--mouse");
  const bool end_after_mouse = mouse && words.size() > 1 && words[1] == "--";
  const bool option_after_mouse = mouse && words.size() > 1 && !end_after_mouse && words[1].starts_with('-');

  require((read.request == CommandLineRequest::kHelp) == help, "help exactly for its option alone");
  require((read.request == CommandLineRequest::kVersion) == version, "the version exactly for its option alone");
  require((read.request == CommandLineRequest::kRefuse) ==
              ((option && !end_of_options && !help && !version && !mouse) || option_after_mouse),
          "a refusal exactly for an option rumo does not know, more after one that stands alone, or another after -m");
  require(read.mouse == (mouse && !option_after_mouse), "the pointer exactly with -m");
  require(read.request == CommandLineRequest::kRefuse || read.refusal.empty(), "no refusal but with a refusal");
  require(read.request == CommandLineRequest::kAnimate || read.command_tail.empty(),
          "no command line but with the animation");

  if (read.request == CommandLineRequest::kRefuse) {
    const bool known = words[0] == "-h" || words[0] == "--help" || words[0] == "-V" || words[0] == "--version";
    check_refusal(read.refusal, known || mouse ? words[1] : words[0]);
  }
  if (read.request == CommandLineRequest::kAnimate) {
    // The command line as the input holds it: past the name, -m and "--",
    // its arguments' NULs as blanks.
    const std::size_t options = 1 + (end_of_options || mouse ? 1 : 0) + (end_after_mouse ? 1 : 0);
    std::string expected(args.words().size() > options ? input.substr(args.after(options - 1)) : "");
    std::ranges::replace(expected, '\0', ' ');
    if (expected.starts_with(' ')) expected.erase(0, 1);
    require(read.command_tail == expected, "the command line is the arguments after the options, joined by blanks");
  }
  return 0;
}
