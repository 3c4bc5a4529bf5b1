#include <array>

#include "scene/double_byte_characters.h"
#include "scene/scene.h"

namespace rumo {
namespace {

constexpr SjisText kEmptyWheelCell = "  ";

// The road ripples, one text per phase, all written from rider_col - 16; the
// marks run outward from the wheel phase by phase.
constexpr std::array<SjisText, 3> kRipples = {
    "                ~        ~                  ",
    "          ~~                  ~~          ",
    " ~~~                                  ~~~",
};
static_assert(kRipples[0].size() == 44 && kRipples[1].size() == 42 && kRipples[2].size() == 41);

}  // namespace

void Scene::locate_wheel_row(std::int32_t row) { platform_.console_locate(row, rider_col + 4); }

// Two passes of eight writes on the two wheel cells, alternating between the
// lower and the upper one and between the two channels; both cells end as "■".
void Scene::pedal() {
  const std::int32_t upper = rider_row + 2;
  const std::int32_t lower = rider_row + 3;
  for (int pass = 1; pass <= 2; ++pass) {
    locate_wheel_row(lower);
    platform_.bios_write(kBlackSquare);
    platform_.bios_locate(upper, rider_col + 4);
    platform_.bios_write(kBlackSquare);
    platform_.bios_locate(lower, rider_col + 4);
    platform_.bios_write(kEmptyWheelCell);
    locate_wheel_row(upper);
    platform_.bios_write(kWhiteSquare);
    locate_wheel_row(lower);
    platform_.bios_write(kWhiteSquare);
    locate_wheel_row(upper);
    platform_.bios_write(kEmptyWheelCell);
    locate_wheel_row(lower);
    platform_.bios_write(kBlackSquare);
    locate_wheel_row(upper);
    platform_.bios_write(kBlackSquare);
  }
  tick();
}

void Scene::ripple_step() {
  scroll_strips();
  platform_.bios_locate(11, rider_col - 16);
  platform_.bios_write(kRipples[ripple_phase < 1 ? 0 : ripple_phase < 2 ? 1 : 2]);
  ripple_phase = ripple_phase + 1;
  if (ripple_phase >= 3) ripple_phase = 0;
}

void Scene::ride_step() {
  pedal();
  ripple_step();
}

void Scene::ride(std::uint32_t steps) {
  for (std::uint32_t step = 1; step <= steps; ++step) ride_step();
}

}  // namespace rumo
