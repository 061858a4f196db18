// The cycles file, the work log and the digest file as files: created for a new run, and opened again, checked
// against the checkpoint and cut back to its lengths, for a resumed one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/checkpoint.hpp"
#include "search/range_output.hpp"

// Creates the cycles file, the work log and the digest file, in this order, in the current
// directory, replacing earlier content, and points streams.cycles, streams.worklog and
// streams.digest at them. When one cannot be created, no earlier file is truncated, a file
// created here is removed again, the message goes to standard error and the result is false.
// before_emptying, when given, runs once all are open and before any is emptied; when it gives
// false (having written its message) nothing is emptied and the result is false.
// slice names the files of a --slice run (file_names.hpp).
bool open_output_files(OutputStreams& streams, int32_t digits, int64_t num1, int64_t num2, RangeSlice slice,
                       const std::function<bool()>& before_emptying = {});

// Opens the existing cycles file, work log and digest file of the run of c and cuts them back to
// the lengths c records, the ends of its last complete block, then points streams.cycles,
// streams.worklog and streams.digest at their ends. All are checked first against c
// (checkpoint_name): a missing file, one that is not a regular file, one shorter than its
// recorded length, a work log that does not end there with the block of c's last range, a
// cycles file that ends there inside a line or holds another number of cycle reports up to there,
// a digest file that does not end there with the digest of c's last range, each is refused with
// a message on standard error, and then no file is changed. A checkpoint of a run begun before
// digests (no digest file recorded) gets an empty digest file.
bool reopen_output_files(OutputStreams& streams, const Checkpoint& c, const std::string& checkpoint_name);
