// Texts the platform writes about commands: to standard output as exact
// Shift-JIS bytes, and to standard error.
#pragma once

#include "platform/platform.h"

namespace rumo {

// The environment variable that names the command interpreter.
inline constexpr char kInterpreterVariable[] = "COMSPEC";

// "環境変数"COMSPEC"が有りません。": no command interpreter is named.
inline constexpr SjisText kNoComspecMessage =
    "\x8A\xC2\x8B\xAB\x95\xCF\x90\x94\"COMSPEC\"\x82\xAA\x97\x4C\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";
static_assert(kNoComspecMessage.size() == 31);

// What a user who reads no Japanese is told on standard error beside it.
inline constexpr std::string_view kNoComspecExplanation =
    "rumo: COMSPEC is not set: it names the command interpreter that runs OASYS and the command line, for example "
    "COMSPEC=/bin/sh\n";

}  // namespace rumo
