// A fixture with a folder of the test's own, removed after it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace rumo::testing {

class TempDir : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_ = [] {
    char name[] = "/tmp/rumo-test-XXXXXX";
    return std::string(mkdtemp(name));
  }();
};

}  // namespace rumo::testing
