#include <algorithm>
#include <array>

#include "scene/scene.h"

namespace rumo {
namespace {

constexpr SjisText kOasys = "OASYS";
constexpr SjisText kBanner = "RUMO v1.01 by VELTA";
static_assert(kBanner.size() == 19);

constexpr std::uint32_t kTicksPerUnit = 60;

// The seconds in which the twinkling star shows its asterisk form, and those
// that put the star form back.
constexpr std::array<std::uint16_t, 6> kAsteriskSeconds = {7, 11, 19, 33, 47, 52};
constexpr std::array<std::uint16_t, 6> kStarSeconds = {8, 12, 20, 34, 48, 53};

}  // namespace

void Scene::tick() {
  platform_.pace_tick();
  update_clock();
  if (platform_.poll_key()) {
    platform_.console_clear();
    platform_.bios_set_cursor_mode(kHandOverCursorMode);
    if (platform_.last_key() == kEscapeKey) {
      platform_.run_command(kOasys);
      setup_scene();
    } else if (!platform_.command_tail().empty()) {
      platform_.run_command(platform_.command_tail());
      setup_scene();
    } else {
      platform_.write_stdout(kBanner);
      platform_.exit_program();
    }
  }
  ClockFields now;
  platform_.get_time(now);
  if (std::ranges::find(kAsteriskSeconds, now.second) != kAsteriskSeconds.end()) {
    draw_twinkle_asterisk();
  } else if (std::ranges::find(kStarSeconds, now.second) != kStarSeconds.end()) {
    draw_twinkle_star();
  }
}

void Scene::wait_units(std::uint32_t units) {
  for (std::uint32_t unit = 1; unit <= units; ++unit) {
    for (std::uint32_t i = 1; i <= kTicksPerUnit; ++i) tick();
  }
}

// The tick comes first: it may leave the cursor anywhere.
void Scene::tick_and_locate(std::int32_t row, std::int32_t col) {
  tick();
  platform_.bios_locate(row, col);
}

void Scene::goto_rider() { tick_and_locate(rider_row, rider_col); }

}  // namespace rumo
