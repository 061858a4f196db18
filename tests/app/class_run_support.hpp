// Running the valdrin binary in a test directory, and the names of the files it leaves there.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

inline ProcessResult run_valdrin(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VALDRIN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, dir.path);
}

inline std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
  return names;
}
