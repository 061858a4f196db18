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
// commit_iq_list_output returns, SIGINT, SIGTERM and SIGHUP remove it before they end the
// process, and SIGXFSZ is ignored so an exceeded file size limit fails the write instead of
// killing the process. One output at a time. On failure error says why and nothing is created.
bool open_iq_list_output(const std::string& path, iq_list_output& out, std::string& error);

// Writes the list to the temporary file, flushes it to disk and renames it to the final name.
// On failure the temporary file is removed, whatever was at the final name stays as it was,
// and error says why. Either way the signal handling of open_iq_list_output is undone.
bool commit_iq_list_output(iq_list_output& out, const std::vector<iq_pair>& list, std::string& error);

// Writes the list as "iq sigma\n" lines to an open file descriptor. Returns false (errno set)
// when a write fails.
bool write_iq_pairs(int fd, const std::vector<iq_pair>& list);
