// Run control: the start-up sequence of a search run, the two output files and the iq list load.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "search/range_output.hpp"
#include "search/search_config.hpp"

// Writes text and a line end to the console of streams and flushes it.
void console_line(OutputStreams& streams, std::string_view text);

// Writes text and a line end to standard error and flushes it.
void error_line(std::string_view text);

// Creates the cycles file, the work log and the digest file, in this order, in the current
// directory, replacing earlier content, and points streams.cycles, streams.worklog and
// streams.digest at them. When one cannot be created, no earlier file is truncated, a file
// created here is removed again, the message goes to standard error and the result is false.
// before_emptying, when given, runs once all are open and before any is emptied; when it gives
// false (having written its message) nothing is emptied and the result is false.
bool open_output_files(OutputStreams& streams, int32_t digits, int64_t num1, int64_t num2,
                       const std::function<bool()>& before_emptying = {});

struct IqList;

// Loads the class's list ("iqs_selk.txt" for 15 digits, class_iq_list_name) from the current
// directory into list (given room for the class's list_capacity entries when it has less), read
// on up to `threads` threads, and writes "Values of iqs are opened. There are <n> of them in total"
// to the console of streams. A refused file leaves list.iq_count at 0, writes its one-line message to standard
// error and gives false; a missing list of another class than 15 digits names the command that
// writes it.
bool load_iq_list(OutputStreams& streams, IqList& list, const DigitClass& bounds, int32_t threads = 1);

// The path for a command line with arguments: --help or --version, or the search with its
// start-up sequence, the ranges on the threads asked for, the final console read. The exit
// status: 0, or 2 when the command line or the run was refused before the search.
int run_search(int argc, char** argv);
