// Folders of a test's own, removed after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace rumo::testing {

// A fresh folder under /tmp, removed with all it holds when it goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A fixture with a folder of the test's own.
class TempDir : public ::testing::Test {
 protected:
  TempFolder folder_;
  const std::string& dir_ = folder_.path();
};

}  // namespace rumo::testing
