#include "scene/figure_lines.h"
#include "scene/scene.h"

namespace rumo {

void Scene::set_off() {
  put_head_line();
  put_line_down(kSetOffArmsLine);
  put_ride_legs_line();
  put_last_line(kSetOffDustLine);
  wait_units(1);
  ride_step();
}

// Expects the riding pose on the screen; ends in the standing pose.
void Scene::dust_stop() {
  put_head_line();
  put_arms_line();
  put_stand_legs_line();
  put_last_line(kStopDustLine);
  ride(4);
  standing_pose();
}

}  // namespace rumo
