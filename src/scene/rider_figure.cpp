/*
 * Places the rider's figure line by line and builds the standing and riding poses from those
 * lines. rider_row doubles as the drawing position: three lines put down and one last line take it
 * from 7 through 8, 9 and 10 back to 7.
 */
#include "scene/figure_lines.h"
#include "scene/scene.h"

namespace rumo {

void Scene::put_line_down(SjisText line) {
  platform_.bios_write(line);
  rider_row = rider_row + 1;
  platform_.bios_locate(rider_row, rider_col);
}

// Ends a four-row frame: back to its top row, the cursor left where it is.
void Scene::put_last_line(SjisText line) {
  platform_.bios_write(line);
  rider_row = rider_row - 3;
}

// Starts a frame: goto_rider spends its one tick and sets the cursor the later lines rely on.
void Scene::put_head_line() {
  goto_rider();
  put_line_down(kHeadLine);
}

void Scene::put_arms_line() { put_line_down(kArmsLine); }
void Scene::put_stand_legs_line() { put_line_down(kStandLegsLine); }
void Scene::put_stand_wheel_line() { put_last_line(kStandWheelLine); }
void Scene::put_bracketed_head_line() { put_line_down(kBracketedHeadLine); }
void Scene::put_rest_head_line() { put_line_down(kRestHeadLine); }
void Scene::put_raised_arm_line() { put_line_down(kRaisedArmLine); }
void Scene::put_rest_legs_line() { put_line_down(kRestLegsLine); }
void Scene::put_ride_legs_line() { put_line_down(kRideLegsLine); }
void Scene::put_ride_wheel_line() { put_last_line(kRideWheelLine); }

// Writes at the cursor, whatever row rider_row names.
void Scene::put_centre_head_and_ride() {
  platform_.bios_write(kCentreHeadLine);
  ride(6);
}

void Scene::standing_pose() {
  put_head_line();
  put_arms_line();
  put_stand_legs_line();
  put_stand_wheel_line();
}

void Scene::ride_pose(std::uint32_t ride_steps) {
  put_head_line();
  put_arms_line();
  put_ride_legs_line();
  // Must come before ride, since pedal finds the wheel cells from the figure's top row.
  put_ride_wheel_line();
  ride(ride_steps);
}

void Scene::erase_ten_columns() { platform_.bios_write(kTenBlanks); }

}  // namespace rumo
