// Loading the run's iq list: the class's list file read and checked into the list the search is
// handed, with its console line or its one-line refusal.
#pragma once
#include <cstdint>
#include <string>

#include "search/range_output.hpp"
#include "search/search_config.hpp"

struct IqList;

// Loads the iq list file file_name, or when it is empty the class's list ("iqs_selk.txt" for 15
// digits, class_iq_list_name) from the current directory, into list (given room for the class's list_capacity entries when it has less), read
// on up to `threads` threads, and writes "Values of iqs are opened. There are <n> of them in total"
// to the console of streams. A refused file leaves list.iq_count at 0, writes its one-line message to standard
// error and gives false; a missing default list of another class than 15 digits names the command
// that writes it.
bool load_iq_list(OutputStreams& streams, IqList& list, const DigitClass& bounds, int32_t threads = 1,
                  const std::string& file_name = "");

// The file load_iq_list reads for file_name: file_name itself, or the class's list when it is empty.
std::string iq_list_file_to_read(const DigitClass& bounds, const std::string& file_name);
