// The bytes a bios_write of a Shift-JIS text puts on a UTF-8 terminal that
// answered the width probe with one column for every character.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace rumo_bench {

std::size_t utf8_encoded_size(rumo::SjisText text);

}  // namespace rumo_bench
