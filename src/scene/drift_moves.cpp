#include "scene/figure_lines.h"
#include "scene/scene.h"

namespace rumo {

// The lines of one direction of drift; the two directions are not mirror
// images of each other.
struct Scene::DriftLines {
  SjisText lean_head;  // leaning into the drift
  SjisText head;       // leaning further, with the arms
  SjisText arms;
  SjisText step_head;  // each one-column step, with step_arms
  SjisText step_arms;
  SjisText straightening_head;
};

namespace {

constexpr Scene::DriftLines kDriftRight = {
    kLeanRightHeadLine, kRightHeadLine, kRightArmsLine, kRightHeadLine, kRightArmsLine, kLeanRightHeadLine};
constexpr Scene::DriftLines kDriftLeft = {
    kLeanLeftHeadLine, kLeftHeadLine, kLeftArmsLine, kLeftStepHeadLine, kLeftArmsLine, kStraighteningLeftHeadLine};

}  // namespace

void Scene::drift_right_step() { drift_step(+1, kDriftRight); }
void Scene::drift_left_step() { drift_step(-1, kDriftLeft); }
void Scene::drift_right_move() { drift_move(kDriftRight, &Scene::drift_right_step); }
void Scene::drift_left_move() { drift_move(kDriftLeft, &Scene::drift_left_step); }

void Scene::drift_left_then_right() {
  drift_left_move();
  ride_pose(7);
  drift_right_move();
  ride_pose(7);
}

void Scene::drift_step(std::int32_t direction, const DriftLines& lines) {
  rider_col = rider_col + direction;
  goto_rider();
  put_line_down(lines.step_head);
  put_line_down(lines.step_arms);
  put_ride_legs_line();
  put_ride_wheel_line();
  ride(7);
}

// Expects the riding pose at (rider_row, rider_col): the frames before and
// after the steps redraw only the upper one or two rows, and the rows below
// keep the pose.
void Scene::drift_move(const DriftLines& lines, void (Scene::*step)()) {
  goto_rider();
  platform_.bios_write(lines.lean_head);
  ride_step();
  goto_rider();
  put_line_down(lines.head);
  platform_.bios_write(lines.arms);
  rider_row = rider_row - 1;
  ride(8);
  for (int i = 1; i <= 3; ++i) (this->*step)();
  goto_rider();
  put_line_down(lines.straightening_head);
  platform_.bios_write(kStraightArmsLine);
  rider_row = rider_row - 1;
  goto_rider();
  put_centre_head_and_ride();
}

}  // namespace rumo
