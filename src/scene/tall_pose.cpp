#include "scene/figure_lines.h"
#include "scene/scene.h"

namespace rumo {

// The one five-row frame: it begins a row above rider_row, and that row is
// blanked again before the move ends.
void Scene::tall_pose_sequence() {
  set_off();
  ride_pose(3);
  rider_row = rider_row - 1;
  goto_rider();
  put_line_down(kTallTopLine);
  put_bracketed_head_line();
  put_line_down(kTallArmsLine);
  put_line_down(kTallLegsLine);
  put_last_line(kLoneWheelLine);
  ride(8);
  rider_row = rider_row - 1;
  goto_rider();
  erase_ten_columns();
  rider_row = rider_row + 1;
}

}  // namespace rumo
