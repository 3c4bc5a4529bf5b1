// What rumo writes that the tests look for, written here once and apart from
// the program's own texts, so that a change of either shows.
#pragma once

#include <string_view>

namespace rumo::testing {

// What a key that ends rumo writes after the user's screen is back.
inline constexpr std::string_view kBanner = "RUMO v1.01 by VELTA";

// A character of the roadside strips, which every set-up of the scene
// draws: on a terminal, the scene is showing once it has come.
inline constexpr std::string_view kStripCharacter = "\xEF\xBE\x9B";  // "ﾛ"

}  // namespace rumo::testing
