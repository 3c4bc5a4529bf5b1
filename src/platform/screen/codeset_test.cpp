/*
 * Checks classify_codeset() against a table of names, several of them spellings of one codeset
 * that differ in case or punctuation.
 */
#include "platform/screen/codeset.h"

#include <gtest/gtest.h>

namespace rumo {
namespace {

TEST(ClassifyCodeset, NamesEachFamily) {
  struct Case {
    const char* name;
    Codeset codeset;
  };
  // ANSI_X3.4-1968 is what glibc calls the codeset of its C locale, so it counts as kUtf8; an
  // empty name falls to kOther.
  for (const Case& c : {Case{"UTF-8", Codeset::kUtf8},
                        Case{"utf8", Codeset::kUtf8},
                        Case{"ANSI_X3.4-1968", Codeset::kUtf8},
                        Case{"SHIFT_JIS", Codeset::kShiftJis},
                        Case{"SJIS", Codeset::kShiftJis},
                        Case{"CP932", Codeset::kShiftJis},
                        Case{"WINDOWS-31J", Codeset::kShiftJis},
                        Case{"EUC-JP", Codeset::kEucJp},
                        Case{"eucJP", Codeset::kEucJp},
                        Case{"ISO-8859-1", Codeset::kOther},
                        Case{"GB18030", Codeset::kOther},
                        Case{"", Codeset::kOther}}) {
    EXPECT_EQ(classify_codeset(c.name), c.codeset) << c.name;
  }
}

}  // namespace
}  // namespace rumo
