#include "scene/scene.h"

namespace rumo {
namespace {

// Both patterns are circular: a strip shows a 20-byte window onto one.
constexpr SjisText kLeftPattern =
    "\xA1. \xDBO..\xDB. \xDB.O\xDB\xA1..\xDB.."  // "｡. ﾛO..ﾛ. ﾛ.Oﾛ｡..ﾛ.."
    "\xA1 .\xA1 ..  |..  |..  |"                 // "｡ .｡ ..  |..  |..  |"
    "..  |..  . . ..  v Y"
    "^vY^Y^v Y^vY^ Y vY v"
    ".  .. .. . _  ___ _ "
    " _ __ __ ___ __ .. \xA1"  // " _ __ __ ___ __ .. ｡"
    ". |..  |..  |..  |.."
    " ";
constexpr SjisText kRightPattern =
    " ..|  ..|  ..|  ..| "
    ".  \xA1. __ __ ___ _  _"  // ".  ｡. __ __ ___ _  _"
    " ___  _ __ . .. . . "
    ".v Yv Y^Yv Y^Yv^Yv Y"
    "^Y v ..  . .  ..|  ."
    ".|  ..|  ..| ..  .\xA1 "                 // ".|  ..|  ..| ..  .｡ "
    " .O.\xDB\xA1 ..\xDB. O\xDB.\xA1O.\xDB "  // " .O.ﾛ｡ ..ﾛ. Oﾛ.｡O.ﾛ "
    "\xA1";                                   // "｡"
static_assert(kLeftPattern.size() == 141 && kRightPattern.size() == 141);

constexpr std::uint16_t kPatternLength = 141;
constexpr std::size_t kPictureLength = 20;
constexpr std::uint32_t kCallsPerMove = 13;
constexpr std::uint32_t kCountLimit = 10000;

}  // namespace

// Acts on every 13th call; the count starts again once it has passed 10000.
void Scene::scroll_strips() {
  if (strip_call_count > kCountLimit) strip_call_count = 0;
  if (strip_call_count % kCallsPerMove == 0) {
    strip_offset = strip_offset + 1;
    if (strip_offset > kPatternLength) strip_offset = 0;
    const std::size_t moved = strip_offset;

    // Left: the first `moved` bytes go, in their order, to the end.
    platform_.bios_locate(8, 9);
    work_line.assign(kLeftPattern.substr(0, moved));
    left_strip.assign(kLeftPattern.substr(moved));
    left_strip.append(work_line.view());
    platform_.bios_write(left_strip.view().substr(0, kPictureLength));

    // Right: the last `moved` bytes go, in their order, to the front.
    platform_.bios_locate(8, 53);
    work_line.assign(kRightPattern.substr(kPatternLength - moved));
    right_strip.assign(work_line);
    right_strip.append(kRightPattern.substr(0, kPatternLength - moved));
    platform_.bios_write(right_strip.view().substr(right_strip.size() - kPictureLength));
  }
  strip_call_count = strip_call_count + 1;
}

}  // namespace rumo
