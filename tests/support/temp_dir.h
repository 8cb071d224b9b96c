// A scratch folder of the test's own, removed with everything in it at the
// end of its scope.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

namespace testing_support {

struct TempDir {
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("flipside-runs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
  static inline int counter = 0;
};

}  // namespace testing_support
