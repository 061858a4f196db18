// Reading the iq list file on several threads, with the sequential reader's result.
#pragma once
#include <cstddef>

#include "app/iq_list_parse.hpp"

// Reads the list file at path on up to `threads` threads, with the result iq_list_read_file gives:
// the same count, kept pairs, line, fault and fault fields. The file is cut into blocks of
// block_size bytes, which are scanned and then parsed and checked in parallel (256 KiB: a block
// stays in the core's cache from its read to its parse, and the full list's 800 blocks share out
// evenly); only a regular list is read that way. Anything else (any fault, a token of 20 or more characters, too little room,
// a file that changes between the passes), as well as threads <= 1 or a file of fewer than two
// blocks, is read by iq_list_read_file, whose result is then the result. p must be as for a new
// reading. Entries of values and sums past the count may be overwritten, and the scanning state
// other than line is not kept. True when the parallel reading gave the result.
bool iq_list_read_file_parallel(IqListParse& p, const char* path, int threads, size_t block_size = size_t{256} << 10);
