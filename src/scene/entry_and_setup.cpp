#include "scene/scene.h"

namespace rumo {

void Scene::run() {
  platform_.enable_break_checking();
  setup_scene();
  rider_row = kHomeRow;
  rider_col = kHomeCol;
  choreography();
}

// Draws only what never changes; the clock line comes with the next tick and
// the rider, the wheel cells and the ripples as the choreography draws them.
void Scene::setup_scene() {
  platform_.bios_set_cursor_mode(kAnimationCursorMode);
  platform_.console_clear();
  shown_clock.clear();
  strip_call_count = 0;
  draw_star_field();
  scroll_strips();
}

}  // namespace rumo
