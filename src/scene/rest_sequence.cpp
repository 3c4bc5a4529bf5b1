#include "scene/figure_lines.h"
#include "scene/scene.h"

namespace rumo {

void Scene::rest_frame_one() {
  goto_rider();
  put_bracketed_head_line();
  put_line_down(kRestBodyLine);
  put_stand_legs_line();
  put_stand_wheel_line();
}

void Scene::rest_frame_two() {
  goto_rider();
  put_line_down(kRestSmallHeadLine);
  put_line_down(kRestLeanLine);
  put_rest_legs_line();
  put_stand_wheel_line();
}

// Eleven frames, each held for its wait: the rider stops, lifts a pipe,
// smokes and puts it away again.
void Scene::rest_sequence() {
  rest_frame_one();
  wait_units(1);
  rest_frame_two();
  wait_units(1);
  seated_frame(kRestHeadLine, kArmsLine);
  wait_units(2);
  seated_frame(kRestPipeLine, kRaisedArmLine);
  wait_units(2);
  seated_frame(kRestSmokeOneLine, kRaisedArmLine);
  wait_units(3);
  seated_frame(kRestSmokeTwoLine, kRaisedArmLine);
  wait_units(3);
  seated_frame(kRestSmokeThreeLine, kRaisedArmLine);
  wait_units(3);
  seated_frame(kRestHeadLine, kArmsLine);
  wait_units(3);
  rest_frame_two();
  wait_units(1);
  rest_frame_one();
  wait_units(1);
  standing_pose();
  wait_units(2);
}

// The frames in the middle of the rest differ only in their upper two rows.
void Scene::seated_frame(SjisText head, SjisText arms) {
  goto_rider();
  put_line_down(head);
  put_line_down(arms);
  put_rest_legs_line();
  put_stand_wheel_line();
}

}  // namespace rumo
