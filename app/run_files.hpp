// The run's three output files (cycles, work log, digests) and its checkpoint, as one object:
// created for a new run, cut back to the recorded lengths for a resumed one, and the checkpoint
// kept current as the range blocks are written.
#pragma once
#include <cstdint>
#include <string>

#include "app/checkpoint.hpp"
#include "search/range_output.hpp"

// Exit status of a run stopped by a failed write or flush of an output file or the checkpoint.
inline constexpr int write_failure_status = 1;

// The console line of a resumed run: where it continues.
std::string resume_message(const Checkpoint& c);

// The lengths of the cycles file, the work log and the digest file at the end of a block.
struct FileEnds {
  uint64_t cycles = 0;
  uint64_t worklog = 0;
  uint64_t digest = 0;
};

// The positions of streams.cycles and streams.worklog (0 for a null stream): the files' lengths
// when only the caller writes them.
FileEnds current_file_ends(const OutputStreams& streams);

// The run's files as one object, owned by the run control and handed to the block writer: the
// output streams they are open in, the checkpoint last written and its name, and the list named
// by --iq-list (repeated in the line that says how to resume a stopped run).
class RunFileSet {
 public:
  explicit RunFileSet(OutputStreams& streams) : streams_(streams) {}
  RunFileSet(const RunFileSet&) = delete;
  RunFileSet& operator=(const RunFileSet&) = delete;

  OutputStreams& streams() const { return streams_; }

  // A new run: creates the three files (open_output_files, output_files.hpp) and, before they are
  // emptied, replaces any earlier checkpoint of the same num1 and num2 by the run's first one (no
  // range done). On failure the message is on standard error, the earlier files are as they
  // were, and the result is false. list_file is the list named by --iq-list (empty: the class's
  // list). slice is the slice of num1 a --slice run searches (the whole range otherwise): it
  // names the files and is repeated in the line that says how to resume a stopped run.
  bool start(int32_t digits, int64_t num1, int64_t num2, const IqListIdentity& list, const std::string& list_file = "",
             RangeSlice slice = {});

  // A resumed run: reads the checkpoint of num1 and num2, checks it against them and against the
  // iq list, and reopens the files cut back to its lengths. On success c holds it and
  // streams().cycles_found its count; on failure the message is on standard error and nothing was
  // changed.
  bool resume(int32_t digits, int64_t num1, int64_t num2, const IqListIdentity& list, Checkpoint& c,
              const std::string& list_file = "", RangeSlice slice = {});

  // After the blocks of the ranges up to a are written, the files ending at ends: checks that
  // every line reached the files, flushes them to disk and replaces the checkpoint (last range
  // a, ends, streams().cycles_found). On failure the message is on standard error, the checkpoint
  // still names the last block that is safely on disk, and the result is false.
  bool record_range_done(uint64_t a, const FileEnds& ends);

  // After the closing lines: checks that they reached the files and marks the checkpoint
  // finished, its lengths still those before the closing lines, so a resume writes them again.
  bool record_run_finished();

  // Ends a run that cannot go on: cuts the files back to the lengths of the last checkpoint, so
  // they hold exactly its complete blocks, and ends the process, by the stop signal when stopped
  // (with a line on standard error saying how to continue) and otherwise with
  // write_failure_status. Lines another thread is writing at that moment are held back: the
  // files' stream locks are taken first, and what such a thread has not yet flushed is dropped.
  [[noreturn]] void end_at_checkpoint(bool stopped) const;

 private:
  struct File;
  bool replace_checkpoint(const Checkpoint& c);
  void files(File (&out)[3]) const;
  void report_write_failure(const File& f, const char* what, int error) const;
  bool lines_written(const File (&files)[3]) const;

  OutputStreams& streams_;
  Checkpoint checkpoint_;        // the last checkpoint written
  std::string checkpoint_name_;  // its file
  std::string list_file_;        // the list named by --iq-list (empty: the class's)
};

