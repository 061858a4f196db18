// Test helpers: a temporary directory removed at scope end, and running a program in it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

struct ProcessResult {
  int exit_code = -1;      // exit status, or 128 + signal number when killed by a signal
  std::string out;         // standard output
  std::string err;         // standard error
};

// Runs argv[0] with argv in cwd. Standard input is closed (reads see end of input) unless
// input is given, in which case it is fed to the program.
ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                          const std::optional<std::string>& input = std::nullopt);

// The whole content of a file ("" when it does not exist).
std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& content);
