/*
 * Rides one column to the left and back, leaving rider_col unchanged.
 */
#include "scene/scene.h"

namespace rumo {

void Scene::sway() {
  rider_col = rider_col - 1;
  ride_pose(15);
  rider_col = rider_col + 1;
  ride_pose(15);
}

}  // namespace rumo
