// Writing the iq list file: "iq sigma" lines, put in place under the final name only when the
// whole list is written and on disk.
#pragma once
#include <string>
#include <vector>

#include "search/iq_list_rules.hpp"

// An iq list file being written: a temporary file beside the final name.
struct iq_list_output {
  std::string path;  // the final name
  std::string temp;  // the temporary file in the same directory
  int fd = -1;
};

// Creates the temporary file for path (".NAME.tmp.XXXXXX" in the directory of path). Until
// commit_iq_list_output returns, a stop event (SIGINT, SIGTERM and SIGHUP; Ctrl+C and the other
// console events on Windows) removes it before it ends the process; from the first call on the
// stop events are watched (platform/stop_events.hpp), so SIGXFSZ is ignored and an exceeded file
// size limit fails the write instead of killing the process. Call it before any other thread is
// started. One output at a time. On failure error says why and nothing is created.
bool open_iq_list_output(const std::string& path, iq_list_output& out, std::string& error);

// Writes the list to the temporary file, flushes it to disk and renames it to the final name.
// On failure the temporary file is removed, whatever was at the final name stays as it was,
// and error says why. Either way a stop event from here on ends the process at once.
bool commit_iq_list_output(iq_list_output& out, const std::vector<iq_pair>& list, std::string& error);

// Writes the list as "iq sigma\n" lines to an open file descriptor. Returns false (errno set)
// when a write fails.
bool write_iq_pairs(int fd, const std::vector<iq_pair>& list);
