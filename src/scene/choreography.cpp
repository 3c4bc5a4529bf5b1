/*
 * Plays the scene as an endless loop over a fixed table of steps. Each entry pairs a plain
 * function pointer with a count, and the two templates turn Scene members into such pointers: one
 * repeats a move, the other hands the count to a single call. Order in the table is order on the
 * screen.
 */
#include "scene/choreography.h"

#include <functional>

#include "scene/scene.h"

namespace rumo {
namespace {

// What count means depends on perform: repetitions under times, an argument under with.
struct Step {
  void (*perform)(Scene& scene, std::uint32_t count);
  std::uint32_t count;
};

// A move performed `count` times in a row.
template <auto Move>
void times(Scene& scene, std::uint32_t count) {
  // Move is a template argument, so each instance is an ordinary function that fits in a constexpr
  // table. std::invoke lets it be a Scene member or a free function taking a Scene.
  for (std::uint32_t i = 1; i <= count; ++i) std::invoke(Move, scene);
}

// ride_pose with `count` ride steps, or wait_units with `count` units.
template <auto Operation>
void with(Scene& scene, std::uint32_t count) {
  // One call, not a loop: entry 3 calls ride_pose once with 30.
  std::invoke(Operation, scene, count);
}

// A free function used as a move; entry 4 runs it twice, so two sways meet in the middle.
void sway_drift_and_sway(Scene& scene) {
  scene.sway();
  scene.drift_left_then_right();
  scene.sway();
}

// One pass: 3,572 ticks, 1,104 of them ride steps, ending at the drawing
// position it began at.
constexpr Step kPass[] = {
    {times<&Scene::mount_sequence>, 1},         // 1
    {times<&Scene::set_off>, 1},                // 2
    {with<&Scene::ride_pose>, 30},              // 3
    {times<sway_drift_and_sway>, 2},            // 4
    {times<&Scene::drift_left_move>, 1},        // 5
    {with<&Scene::ride_pose>, 1},               // 6
    {times<&Scene::drift_right_move>, 1},       // 7
    {with<&Scene::ride_pose>, 1},               // 8
    {times<&Scene::drift_left_move>, 1},        // 9
    {with<&Scene::ride_pose>, 1},               // 10
    {times<&Scene::drift_right_move>, 1},       // 11
    {with<&Scene::ride_pose>, 11},              // 12
    {times<&Scene::sway>, 1},                   // 13
    {times<&Scene::dust_stop>, 1},              // 14
    {with<&Scene::wait_units>, 2},              // 15
    {times<&Scene::rest_sequence>, 1},          // 16
    {times<&Scene::tall_pose_sequence>, 1},     // 17
    {with<&Scene::ride_pose>, 10},              // 18
    {times<&Scene::sway>, 1},                   // 19
    {times<&Scene::double_hop>, 1},             // 20
    {times<&Scene::sway>, 1},                   // 21
    {times<&Scene::drift_left_then_right>, 1},  // 22
    {times<&Scene::sway>, 1},                   // 23
    {times<&Scene::double_hop>, 1},             // 24
    {times<&Scene::drift_left_move>, 1},        // 25
    {with<&Scene::ride_pose>, 1},               // 26
    {times<&Scene::drift_right_move>, 1},       // 27
    {with<&Scene::ride_pose>, 1},               // 28
    {times<&Scene::sway>, 1},                   // 29
    {times<&Scene::drift_left_then_right>, 1},  // 30
    {times<&Scene::drift_right_move>, 1},       // 31
    {with<&Scene::ride_pose>, 1},               // 32
    {times<&Scene::drift_left_move>, 1},        // 33
    {with<&Scene::ride_pose>, 10},              // 34
    {times<&Scene::sway>, 1},                   // 35
    {times<&Scene::sway>, 1},                   // 36
    {times<&Scene::dust_stop>, 1},              // 37
    {times<&Scene::dismount_sequence>, 1},      // 38
};
// Ties the table to its numbered entries: adding or removing one stops the build until this count
// is changed too.
static_assert(std::size(kPass) == 38);

}  // namespace

// The loop has no exit of its own and resets nothing between passes, so each pass relies on the
// one before having ended at the drawing position where it began.
void Scene::choreography() {
  for (;;) {
    for (const Step& step : kPass) step.perform(*this, step.count);
  }
}

}  // namespace rumo
