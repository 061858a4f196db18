// The checkpoint of the run in progress: the first one of a new run, the one a resume continues
// from, and its replacement after each written block once both files are safely on disk.
#include "app/run_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/console.hpp"
#include "app/file_names.hpp"
#include "app/output_files.hpp"
#include "app/run_lock.hpp"
#include "app/signals.hpp"
#include "platform/files.hpp"
#include "search/range_output.hpp"
#include "search/search_config.hpp"

namespace {

// The last checkpoint written, its file name, and the list named by --iq-list (empty: the class's).
Checkpoint run_checkpoint;
std::string run_checkpoint_name;
std::string run_list_file;

bool replace_checkpoint(const Checkpoint& c) {
  std::string error;
  if (!write_file_atomically(run_checkpoint_name, checkpoint_text(c), error)) {
    error_line(error);
    return false;
  }
  run_checkpoint = c;
  return true;
}

// The cycles file, the work log and the digest file with their names and streams.
struct RunFile {
  Stream stream;
  std::FILE* file;
  const char* role;
  std::string name;
};

constexpr int run_file_count = 3;

void run_files(const OutputStreams& streams, RunFile (&files)[run_file_count]) {
  const Checkpoint& c = run_checkpoint;
  files[0] = {Stream::cycles, streams.cycles, "the cycles file", cycles_file_name(c.digits, c.num1, c.num2)};
  files[1] = {Stream::worklog, streams.worklog, "the work log", worklog_file_name(c.digits, c.num1, c.num2)};
  files[2] = {Stream::digest, streams.digest, "the digest file", digest_file_name(c.digits, c.num1, c.num2)};
}

// The message of a failed write or flush: the file, the cause, and where a resume continues.
void report_write_failure(const RunFile& f, const char* what, int error) {
  const std::string from = run_checkpoint.range_done ? "after range " + std::to_string(run_checkpoint.last_range)
                                                     : "at range " + std::to_string(run_checkpoint.num1);
  error_line(std::string("valdrin: cannot ") + what + " " + f.role + " " + f.name + ": " + std::strerror(error) +
             "; the checkpoint " + run_checkpoint_name + " is left at the last complete block, so --resume continues " +
             from);
}

// Every line reached the files so far.
bool lines_written(const OutputStreams& streams, const RunFile (&files)[run_file_count]) {
  for (const RunFile& f : files) {
    if (const int error = streams.write_error(f.stream); error != 0) {
      report_write_failure(f, "write to", error);
      return false;
    }
  }
  return true;
}

}  // namespace

bool start_run_files(OutputStreams& streams, int32_t digits, int64_t num1, int64_t num2, const IqListIdentity& list,
                     const std::string& list_file) {
  run_list_file = list_file;
  Checkpoint c;
  c.digits = digits;
  c.num1 = num1;
  c.num2 = num2;
  c.iq_list = list;
  c.digest_file = true;
  run_checkpoint_name = checkpoint_file_name(digits, num1, num2);
  return open_output_files(streams, digits, num1, num2, [&c] { return replace_checkpoint(c); });
}

bool resume_run_files(OutputStreams& streams, int32_t digits, int64_t num1, int64_t num2, const IqListIdentity& list,
                      Checkpoint& c, const std::string& list_file) {
  run_list_file = list_file;
  const std::string name = checkpoint_file_name(digits, num1, num2);
  std::string error;
  if (!read_checkpoint_file(name, c, error)) {
    error_line(error);
    return false;
  }
  if (const std::string mismatch = resume_mismatch(c, name, digits, num1, num2, list, list_file); !mismatch.empty()) {
    error_line(mismatch);
    return false;
  }
  c.digits = digits;
  // The checkpoint is replaced after the first block: whether it can be is known before any file
  // is cut back.
  if (!can_replace_atomically(name, error)) {
    error_line(error);
    return false;
  }
  if (!reopen_output_files(streams, c, name)) return false;
  // A run begun before digests keeps them from here on, in the digest file just made.
  c.digest_file = true;
  run_checkpoint = c;
  run_checkpoint_name = name;
  streams.cycles_found = c.cycles_found;
  return true;
}

std::string resume_message(const Checkpoint& c) {
  const std::string run = "Resuming the search of ranges " + std::to_string(c.num1) + " to " + std::to_string(c.num2);
  if (!c.range_done) return run + ": no range was complete, so it starts again at range " + std::to_string(c.num1);
  if (c.last_range == static_cast<uint64_t>(c.num2)) {
    return run + ": all ranges are done (" + std::to_string(c.cycles_found) + " cycles found); writing the closing lines";
  }
  return run + " after range " + std::to_string(c.last_range) + " (" + std::to_string(c.cycles_found) +
         " cycles found so far)";
}

FileEnds current_file_ends(const OutputStreams& streams) {
  FileEnds e;
  const long cycles = streams.cycles != nullptr ? std::ftell(streams.cycles) : 0;
  const long worklog = streams.worklog != nullptr ? std::ftell(streams.worklog) : 0;
  const long digest = streams.digest != nullptr ? std::ftell(streams.digest) : 0;
  e.cycles = cycles > 0 ? static_cast<uint64_t>(cycles) : 0;
  e.worklog = worklog > 0 ? static_cast<uint64_t>(worklog) : 0;
  e.digest = digest > 0 ? static_cast<uint64_t>(digest) : 0;
  return e;
}

bool record_range_done(const OutputStreams& streams, uint64_t a, const FileEnds& ends) {
  RunFile files[run_file_count];
  run_files(streams, files);
  if (!lines_written(streams, files)) return false;
  for (const RunFile& f : files) {
    if (!platform::flush_to_disk(platform::descriptor_of(f.file))) {
      report_write_failure(f, "flush to disk", errno);
      return false;
    }
  }
  Checkpoint c = run_checkpoint;
  c.range_done = true;
  c.last_range = a;
  c.cycles_found = streams.cycles_found;
  c.cycles_bytes = ends.cycles;
  c.worklog_bytes = ends.worklog;
  c.digest_bytes = ends.digest;
  return replace_checkpoint(c);
}

bool record_run_finished(const OutputStreams& streams) {
  RunFile files[run_file_count];
  run_files(streams, files);
  if (!lines_written(streams, files)) return false;
  Checkpoint c = run_checkpoint;
  c.finished = true;
  return replace_checkpoint(c);
}

void end_run_at_checkpoint(const OutputStreams& out, bool stopped) {
  std::FILE* const streams[run_file_count] = {out.cycles, out.worklog, out.digest};
  const uint64_t lengths[run_file_count] = {run_checkpoint.cycles_bytes, run_checkpoint.worklog_bytes,
                                            run_checkpoint.digest_bytes};
  for (int i = 0; i < run_file_count; ++i) {
    if (streams[i] == nullptr) continue;
    platform::lock_stream_for_good(streams[i]);
    // A failure leaves more than the checkpoint records, which a resume cuts off in turn.
    platform::cut_file(platform::descriptor_of(streams[i]), lengths[i]);
  }
  if (!stopped) {
    release_span_lock();
    std::_Exit(write_failure_status);
  }
  const char* const name = stop_signal_name(stop_signal());
  const std::string done = run_checkpoint.range_done ? "hold the ranges up to " + std::to_string(run_checkpoint.last_range)
                                                     : "hold no complete range";
  std::string options =
      run_checkpoint.digits == default_class_digits ? "" : "--digits " + std::to_string(run_checkpoint.digits) + " ";
  if (!run_list_file.empty()) options += "--iq-list " + run_list_file + " ";
  error_line(std::string("valdrin: stopped by ") + name + "; the files " + done + "; valdrin " + options + "--resume " +
             std::to_string(run_checkpoint.num1) + " " + std::to_string(run_checkpoint.num2) + " continues the search");
  exit_by_stop_signal();
}
