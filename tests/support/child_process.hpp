// Test helpers for a program that runs while the test watches it: started in the background with
// its output going to files, polled for a condition, signalled, and waited for.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

struct Child {
  pid_t pid = -1;
  bool exited = false;  // reaped already; status holds its wait status
  int status = 0;
  std::filesystem::path out_file, err_file;
};

// How a child starts besides its defaults.
struct ChildStart {
  bool closed[3] = {false, false, false};  // descriptors 0, 1, 2 left closed
  bool output_to_broken_pipe = false;      // standard output a pipe whose reading end is closed
  bool hangup_ignored = false;             // SIGHUP ignored, as nohup starts a program
};

// Starts argv[0] with argv in cwd, standard input at its end, standard output and standard error
// written to the files "out" and "err" in output_dir (which must not be cwd's files' place),
// with the default handling of every signal, and as start says.
Child start_child(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                  const std::filesystem::path& output_dir, const ChildStart& start = {});

// Polls every millisecond until condition() holds (true) or the child has ended (false); a
// safety limit of timeout_ms fails the test and gives false.
bool wait_for(Child& c, const std::function<bool()>& condition, int timeout_ms = 120000);

// Sends sig to the child.
void signal_child(const Child& c, int sig);

// Waits for the child to end: exit code (128 + signal number when a signal ended it) and output.
ProcessResult wait_child(Child& c);
