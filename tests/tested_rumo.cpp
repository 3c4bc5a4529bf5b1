/*
 * Picks the program's path, treating an empty RUMO_BINARY like an unset one.
 */
#include "tested_rumo.h"

#include <stdlib.h>

namespace rumo::testing {

const char* tested_rumo() {
  const char* named = getenv("RUMO_BINARY");
  return named != nullptr && *named != '\0' ? named : RUMO_BUILT_BINARY;
}

}  // namespace rumo::testing
