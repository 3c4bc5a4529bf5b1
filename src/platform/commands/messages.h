// Texts the platform writes to standard output, as exact Shift-JIS bytes.
#pragma once

#include "platform/platform.h"

namespace rumo {

// "環境変数"COMSPEC"が有りません。": no command interpreter is named.
inline constexpr SjisText kNoComspecMessage =
    "\x8A\xC2\x8B\xAB\x95\xCF\x90\x94\"COMSPEC\"\x82\xAA\x97\x4C\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";
static_assert(kNoComspecMessage.size() == 31);

}  // namespace rumo
