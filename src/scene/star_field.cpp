/*
 * Draws two fixed lines of stars on rows 2 and 4, and redraws one star of the upper line in either
 * of two forms to make it twinkle.
 */
#include "scene/double_byte_characters.h"
#include "scene/scene.h"

namespace rumo {
namespace {

// "                         *             ☆ ‥         *     "
constexpr SjisText kUpperStarLine = "                         *             \x81\x99 \x81\x64         *     ";
// "       *                                     *             *   "
constexpr SjisText kLowerStarLine = "       *                                     *             *   ";
static_assert(kUpperStarLine.size() == 59 && kLowerStarLine.size() == 63);

}  // namespace

void Scene::draw_star_field() {
  platform_.bios_locate(2, 5);
  platform_.bios_write(kUpperStarLine);
  platform_.bios_locate(4, 5);
  platform_.bios_write(kLowerStarLine);
}

// Both forms stand where the upper star line holds its "☆".
void Scene::draw_twinkle_asterisk() {
  // The upper line starts at column 5 and has 39 bytes before its "☆", which gives 44; moving that
  // line means changing both twinkle methods.
  platform_.bios_locate(2, 44);
  platform_.bios_write(kFullwidthAsterisk);
}

void Scene::draw_twinkle_star() {
  platform_.bios_locate(2, 44);
  platform_.bios_write(kWhiteStar);
}

}  // namespace rumo
