// One run per span and directory: a run holds an exclusive lock (flock; LockFileEx on Windows) on
// the span's lock file, "lock_korvat_<num1>-<num2>.txt" (file_names.hpp), from before it touches
// any file until it ends. The system releases the lock when the process ends in any way, so a run
// killed with SIGKILL leaves nothing to clean; a run that ends itself removes the file. The file
// names its holder: "host <name>" and "pid <id>" lines.
#pragma once
#include <cstdint>

#include "search/range_slice.hpp"

// Takes the lock of the span num1-num2 (of its slice, for a --slice run) of the class of digits in the current directory. When another process holds it,
// or the lock file cannot be created, the message is on standard error and the result is false;
// nothing else has been changed then. On a file system without locks (some network file
// systems) a warning goes to standard error and the run goes on without one.
bool take_span_lock(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice = {});

// Removes the lock file while the lock is still held, then closes it, which releases the lock.
// Does nothing when no lock is held. Safe to call from any thread at any time, once or more.
void release_span_lock();
