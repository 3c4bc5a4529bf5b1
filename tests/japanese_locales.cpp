#include "japanese_locales.h"

#include <stdlib.h>

#include <filesystem>
#include <utility>

namespace rumo::testing {

std::string JapaneseLocales::locpath_;

void JapaneseLocales::SetUpTestSuite() {
  char t[] = "/tmp/rumo-locales-XXXXXX";
  locpath_ = mkdtemp(t);
  for (const auto& [name, charmap] : {std::pair{"ja_JP.SJIS", "SHIFT_JIS"}, std::pair{"ja_JP.eucJP", "EUC-JP"}}) {
    const std::string command = "localedef --no-warnings=ascii -i ja_JP -f " + std::string(charmap) + " " +
                                locpath_ + "/" + name + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
}

void JapaneseLocales::TearDownTestSuite() { std::filesystem::remove_all(locpath_); }

}  // namespace rumo::testing
