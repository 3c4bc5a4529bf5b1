/*
 * Start-up handles the arguments before the platform is built; the scene runs on that platform and
 * is destroyed before it.
 */
#include "platform/real_platform.h"
#include "platform/startup/start_up.h"
#include "platform/time/clock.h"
#include "scene/double_byte_characters.h"
#include "scene/scene.h"

int main(int argc, char** argv) {
  rumo::RealClock clock;
  rumo::RealPlatform platform(rumo::start_up(argc, argv), clock, rumo::scene_double_byte_characters());
  rumo::Scene scene(platform);
  scene.run();
}
