#include "platform/real_platform.h"
#include "scene/double_byte_characters.h"
#include "scene/scene.h"

int main(int argc, char** argv) {
  rumo::RealPlatform platform(argc, argv, rumo::scene_double_byte_characters());
  rumo::Scene scene(platform);
  scene.run();
}
