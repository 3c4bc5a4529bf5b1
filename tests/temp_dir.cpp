/*
 * Each object makes a new folder with mkdtemp and deletes it when destroyed.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace rumo::testing {

TempFolder::TempFolder() {
  char name[] = "/tmp/rumo-test-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a folder in /tmp");
  path_ = name;
}

TempFolder::~TempFolder() {
  // Given an error code, remove_all does not throw filesystem errors out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace rumo::testing
