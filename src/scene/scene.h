// The animation: a rider on a one-wheeled cycle performing a fixed
// choreography over a scene of stars, a clock line, roadside strips and road
// ripples, paced by ticks and ended or interrupted by keys.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "scene/choreography.h"
#include "scene/fixed_text.h"

namespace rumo {

class Scene {
 public:
  struct DriftLines;  // the lines of one direction of drift

  explicit Scene(Platform& platform) : platform_(platform) {}

  // Entry and scene setup.
  [[noreturn]] void run();
  void setup_scene();

  // Tick, waits and key actions.
  void tick();
  void wait_units(std::uint32_t units);
  void tick_and_locate(std::int32_t row, std::int32_t col);
  void goto_rider();

  // Star field and clock line.
  void draw_star_field();
  void draw_twinkle_asterisk();
  void draw_twinkle_star();
  void update_clock();

  // Roadside strips and the ride step.
  void scroll_strips();
  void locate_wheel_row(std::int32_t row);
  void pedal();
  void ripple_step();
  void ride_step();
  void ride(std::uint32_t steps);

  // Drawing the rider: line placing, figure lines and the two shared poses.
  void put_line_down(SjisText line);
  void put_last_line(SjisText line);
  void put_head_line();
  void put_arms_line();
  void put_stand_legs_line();
  void put_stand_wheel_line();
  void put_bracketed_head_line();
  void put_rest_head_line();
  void put_raised_arm_line();
  void put_rest_legs_line();
  void put_ride_legs_line();
  void put_ride_wheel_line();
  void put_centre_head_and_ride();
  void standing_pose();
  void ride_pose(std::uint32_t ride_steps);
  void erase_ten_columns();

  // Mounting, setting off, stopping, resting and the tall pose.
  void cycle_alone_frame();
  void beside_cycle_frame();
  void climb_frame();
  void mount_sequence();
  void dismount_sequence();
  void set_off();
  void dust_stop();
  void rest_frame_one();
  void rest_frame_two();
  void rest_sequence();
  void tall_pose_sequence();

  // Sway, drift and hop.
  void sway();
  void drift_right_step();
  void drift_right_move();
  void drift_left_step();
  void drift_left_move();
  void drift_left_then_right();
  void double_hop();

  [[noreturn]] void choreography();

  // The scene's state; zero or empty in a freshly made scene, as at launch.
  std::uint16_t rider_row = 0;  // top row of the figure
  std::uint16_t rider_col = 0;  // column every figure line begins in
  FixedText<80> shown_clock;
  std::uint32_t strip_call_count = 0;
  std::uint16_t strip_offset = 0;
  FixedText<141> left_strip;
  FixedText<141> right_strip;
  FixedText<141> work_line;
  std::uint16_t ripple_phase = 0;

 private:
  void seated_frame(SjisText head, SjisText arms);
  void drift_step(std::int32_t direction, const DriftLines& lines);
  void drift_move(const DriftLines& lines, void (Scene::*step)());

  Platform& platform_;
  // What shown_clock was built from, while it is not empty.
  ClockFields shown_clock_fields_;
};

}  // namespace rumo
