/*
 * Compiles two Japanese locales with localedef before a suite's first test, for all its tests to
 * share through static members.
 */
#include "japanese_locales.h"

#include <stdlib.h>

#include <utility>

namespace rumo::testing {

std::unique_ptr<TempFolder> JapaneseLocales::folder_;
std::string JapaneseLocales::locpath_;

void JapaneseLocales::SetUpTestSuite() {
  folder_ = std::make_unique<TempFolder>();
  locpath_ = folder_->path();
  for (const auto& [name, charmap] : {std::pair{"ja_JP.SJIS", "SHIFT_JIS"}, std::pair{"ja_JP.eucJP", "EUC-JP"}}) {
    // SHIFT_JIS is not fully ASCII compatible; unsilenced, that warning makes localedef exit with
    // 1, which the assertion below takes for failure.
    const std::string command = "localedef --no-warnings=ascii -i ja_JP -f " + std::string(charmap) + " " + locpath_ +
                                "/" + name + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
}

void JapaneseLocales::TearDownTestSuite() { folder_.reset(); }

}  // namespace rumo::testing
