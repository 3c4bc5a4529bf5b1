#include "scene/scene.h"

namespace rumo {

// A hop one row high, then one two rows high. The rows the figure has left
// are blanked only after the ride step of the frame that left them, with no
// tick in between.
void Scene::double_hop() {
  rider_row = rider_row - 1;
  ride_pose(1);
  platform_.bios_locate(rider_row + 4, rider_col);
  erase_ten_columns();
  ride(2);

  rider_row = rider_row + 1;
  ride_pose(1);
  platform_.bios_locate(rider_row - 1, rider_col);
  erase_ten_columns();
  ride(10);

  rider_row = rider_row - 2;
  ride_pose(1);
  platform_.bios_locate(rider_row + 5, rider_col);
  erase_ten_columns();
  platform_.bios_locate(rider_row + 4, rider_col);
  erase_ten_columns();
  ride(4);

  rider_row = rider_row + 2;
  ride_pose(1);
  platform_.bios_locate(rider_row - 2, rider_col);
  erase_ten_columns();
  platform_.bios_locate(rider_row - 1, rider_col);
  erase_ten_columns();
  ride(7);
}

}  // namespace rumo
