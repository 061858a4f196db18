// The run's files as one object: their creation or their reopening on --resume, and the
// checkpoint of the run in progress (the first one of a new run, the one a resume continues
// from) replaced after each written block once the files are safely on disk.
#include "app/run_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/console.hpp"
#include "app/file_names.hpp"
#include "app/output_files.hpp"
#include "app/resume_checks.hpp"
#include "app/run_lock.hpp"
#include "app/signals.hpp"
#include "platform/files.hpp"
#include "search/range_output.hpp"
#include "search/search_config.hpp"

// The cycles file, the work log and the digest file with their names and streams.
struct RunFileSet::File {
  Stream stream;
  std::FILE* file;
  const char* role;
  std::string name;
};

namespace {

constexpr int run_file_count = 3;

}  // namespace

bool RunFileSet::replace_checkpoint(const Checkpoint& c) {
  std::string error;
  if (!write_file_atomically(checkpoint_name_, checkpoint_text(c), error)) {
    error_line(error);
    return false;
  }
  checkpoint_ = c;
  return true;
}

void RunFileSet::files(File (&out)[run_file_count]) const {
  const Checkpoint& c = checkpoint_;
  out[0] = {Stream::cycles, streams_.cycles, "the cycles file", cycles_file_name(c.digits, c.num1, c.num2)};
  out[1] = {Stream::worklog, streams_.worklog, "the work log", worklog_file_name(c.digits, c.num1, c.num2)};
  out[2] = {Stream::digest, streams_.digest, "the digest file", digest_file_name(c.digits, c.num1, c.num2)};
}

// The message of a failed write or flush: the file, the cause, and where a resume continues.
void RunFileSet::report_write_failure(const File& f, const char* what, int error) const {
  const std::string from = checkpoint_.range_done ? "after range " + std::to_string(checkpoint_.last_range)
                                                  : "at range " + std::to_string(checkpoint_.num1);
  error_line(std::string("valdrin: cannot ") + what + " " + f.role + " " + f.name + ": " + std::strerror(error) +
             "; the checkpoint " + checkpoint_name_ + " is left at the last complete block, so --resume continues " +
             from);
}

// Every line reached the files so far.
bool RunFileSet::lines_written(const File (&files)[run_file_count]) const {
  for (const File& f : files) {
    if (const int error = streams_.write_error(f.stream); error != 0) {
      report_write_failure(f, "write to", error);
      return false;
    }
  }
  return true;
}

bool RunFileSet::start(int32_t digits, int64_t num1, int64_t num2, const IqListIdentity& list,
                       const std::string& list_file, RangeSlice slice) {
  list_file_ = list_file;
  Checkpoint c;
  c.digits = digits;
  c.num1 = num1;
  c.num2 = num2;
  c.iq_list = list;
  c.digest_file = true;
  c.slice = slice;
  checkpoint_name_ = checkpoint_file_name(digits, num1, num2, slice);
  return open_output_files(streams_, digits, num1, num2, slice, [this, &c] { return replace_checkpoint(c); });
}

bool RunFileSet::resume(int32_t digits, int64_t num1, int64_t num2, const IqListIdentity& list, Checkpoint& c,
                        const std::string& list_file, RangeSlice slice) {
  list_file_ = list_file;
  const std::string name = checkpoint_file_name(digits, num1, num2, slice);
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
  c.slice = slice;
  // The checkpoint is replaced after the first block: whether it can be is known before any file
  // is cut back.
  if (!can_replace_atomically(name, error)) {
    error_line(error);
    return false;
  }
  if (!reopen_output_files(streams_, c, name)) return false;
  // A run begun before digests keeps them from here on, in the digest file just made.
  c.digest_file = true;
  checkpoint_ = c;
  checkpoint_name_ = name;
  streams_.cycles_found = c.cycles_found;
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
  const int64_t cycles = streams.cycles != nullptr ? platform::stream_position(streams.cycles) : 0;
  const int64_t worklog = streams.worklog != nullptr ? platform::stream_position(streams.worklog) : 0;
  const int64_t digest = streams.digest != nullptr ? platform::stream_position(streams.digest) : 0;
  e.cycles = cycles > 0 ? static_cast<uint64_t>(cycles) : 0;
  e.worklog = worklog > 0 ? static_cast<uint64_t>(worklog) : 0;
  e.digest = digest > 0 ? static_cast<uint64_t>(digest) : 0;
  return e;
}

bool RunFileSet::record_range_done(uint64_t a, const FileEnds& ends) {
  File files_now[run_file_count];
  files(files_now);
  if (!lines_written(files_now)) return false;
  for (const File& f : files_now) {
    if (!platform::flush_to_disk(platform::descriptor_of(f.file))) {
      report_write_failure(f, "flush to disk", errno);
      return false;
    }
  }
  Checkpoint c = checkpoint_;
  c.range_done = true;
  c.last_range = a;
  c.cycles_found = streams_.cycles_found;
  c.cycles_bytes = ends.cycles;
  c.worklog_bytes = ends.worklog;
  c.digest_bytes = ends.digest;
  return replace_checkpoint(c);
}

bool RunFileSet::record_run_finished() {
  File files_now[run_file_count];
  files(files_now);
  if (!lines_written(files_now)) return false;
  Checkpoint c = checkpoint_;
  c.finished = true;
  return replace_checkpoint(c);
}

void RunFileSet::end_at_checkpoint(bool stopped) const {
  std::FILE* const streams[run_file_count] = {streams_.cycles, streams_.worklog, streams_.digest};
  const uint64_t lengths[run_file_count] = {checkpoint_.cycles_bytes, checkpoint_.worklog_bytes,
                                            checkpoint_.digest_bytes};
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
  const std::string done = checkpoint_.range_done ? "hold the ranges up to " + std::to_string(checkpoint_.last_range)
                                                  : "hold no complete range";
  std::string options =
      checkpoint_.digits == default_class_digits ? "" : "--digits " + std::to_string(checkpoint_.digits) + " ";
  if (!list_file_.empty()) options += "--iq-list " + list_file_ + " ";
  if (!checkpoint_.slice.whole()) options += "--slice " + slice_text(checkpoint_.slice) + " ";
  error_line(std::string("valdrin: stopped by ") + name + "; the files " + done + "; valdrin " + options + "--resume " +
             std::to_string(checkpoint_.num1) + " " + std::to_string(checkpoint_.num2) + " continues the search");
  exit_by_stop_signal();
}
