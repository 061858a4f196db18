// The cycles file and the work log as files: created for a new run, and opened again, checked
// against the checkpoint and cut back to its lengths, for a resumed one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/checkpoint.hpp"
#include "search/range_output.hpp"

// Creates the cycles file and then the work log in the current directory, replacing earlier
// content, and points streams.cycles and streams.worklog at them. When either cannot be created,
// neither earlier file is truncated, a file created here is removed again, the message goes to
// standard error and the result is false. before_emptying, when given, runs once both files are
// open and before either is emptied; when it gives false (having written its message) nothing is
// emptied and the result is false.
bool open_output_files(OutputStreams& streams, int32_t digits, int64_t num1, int64_t num2,
                       const std::function<bool()>& before_emptying = {});

// Opens the existing cycles file and work log of the run of c and cuts them back to the lengths
// c records, the ends of its last complete block, then points streams.cycles and streams.worklog
// at their ends. Both are checked first against c (checkpoint_name): a missing file, one that is
// not a regular file, one shorter than its recorded length, a work log that does not end there
// with the block of c's last range, a cycles file that ends there inside a line or holds another
// number of cycle reports up to there, each is refused with a message on standard error, and
// then neither file is changed.
bool reopen_output_files(OutputStreams& streams, const Checkpoint& c, const std::string& checkpoint_name);
