/*
 * Checks which values of STY and WINDOW mark the program as screen's blanker, with a null pointer
 * for a variable that is not set.
 */
#include "platform/startup/ambiguous_width.h"

#include <gtest/gtest.h>

namespace rumo {
namespace {

TEST(AmbiguousWidth, IsNotAskedAsTheBlankerOfScreenTheProgramWithTheSessionsNameAndNoWindow) {
  struct Case {
    const char* sty;
    const char* window;
    bool blanker;
  };
  // An empty STY counts as no session, so it gives false even without a WINDOW.
  for (const Case& c : {Case{"21633.t", nullptr, true},
                        Case{"21633.t", "0", false},
                        Case{nullptr, nullptr, false},
                        Case{"", nullptr, false},
                        Case{nullptr, "0", false}}) {
    EXPECT_EQ(runs_as_screen_blanker(c.sty, c.window), c.blanker)
        << "STY " << (c.sty ? c.sty : "(unset)") << ", WINDOW " << (c.window ? c.window : "(unset)");
  }
}

}  // namespace
}  // namespace rumo
