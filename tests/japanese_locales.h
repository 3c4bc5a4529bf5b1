// A base for suites that run rumo in the Japanese locales it suits. A test
// machine need not have them, so they are built once for the suite with
// localedef, into a folder of its own for LOCPATH.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "temp_dir.h"

namespace rumo::testing {

class JapaneseLocales : public ::testing::Test {
 protected:
  // Makes ja_JP.SJIS and ja_JP.eucJP in a fresh folder.
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::unique_ptr<TempFolder> folder_;
  static std::string locpath_;
};

}  // namespace rumo::testing
