// The families of character encoding the platform tells apart, named after
// the locale's codeset.
#pragma once

#include <string_view>

namespace rumo {

enum class Codeset {
  kUtf8,      // UTF-8, and the plain C/POSIX locale
  kShiftJis,  // the system's own encoding: texts go out unchanged
  kEucJp,
  kOther,  // converted through iconv to the codeset itself
};

// `name` as nl_langinfo(CODESET) gives it; case, "-" and "_" do not matter.
Codeset classify_codeset(std::string_view name);

}  // namespace rumo
