/*
 * Draws the frames for getting on and off the cycle, each four rows from the rider's top row down,
 * held by its wait. The two sequences play them in opposite orders.
 */
#include "scene/figure_lines.h"
#include "scene/scene.h"

namespace rumo {

void Scene::cycle_alone_frame() {
  goto_rider();
  put_line_down(kSaddleLine);
  put_line_down(kFrameLine);
  put_line_down(kLoneWheelLine);
  put_last_line(kLoneWheelFootLine);
  wait_units(2);
}

void Scene::beside_cycle_frame() {
  goto_rider();
  put_line_down(kBesideHeadLine);
  put_line_down(kBesideArmsLine);
  put_line_down(kBesideLegsLine);
  put_last_line(kBesideFootLine);
  wait_units(2);
}

void Scene::climb_frame() {
  goto_rider();
  put_line_down(kClimbHeadLine);
  put_line_down(kClimbArmsLine);
  put_line_down(kClimbLegsLine);
  put_stand_wheel_line();
  wait_units(1);
}

void Scene::mount_sequence() {
  cycle_alone_frame();
  beside_cycle_frame();
  climb_frame();
  // Unlike the other frames, standing_pose has no wait of its own, so the sequence adds it.
  standing_pose();
  wait_units(1);
}

// The frames of the mount in reverse order, each held as long.
void Scene::dismount_sequence() {
  standing_pose();
  wait_units(1);
  climb_frame();
  beside_cycle_frame();
  cycle_alone_frame();
}

}  // namespace rumo
