// The ordered block writer: pending blocks by range number, the batch written and recorded, the
// stop request, and the status clock.
#include "app/block_writer.hpp"

#include <utility>

#include "app/signals.hpp"

void write_range_block(OutputStreams& streams, RangeOutput& out) {
  write_block(streams, out);
  streams.cycles_found += out.cycles;
  out.cycles = 0;
}

BlockWriter::BlockWriter(OutputStreams& streams, uint64_t first, uint64_t last, bool status_shown, RunFileSet* files,
                         const WorkEstimate* work)
    : streams_(streams),
      next_(first),
      total_(last - first + 1),
      status_shown_(status_shown),
      files_(files),
      work_(status_shown ? work : nullptr) {
  if (work_ != nullptr) work_total_ = work_->of(first, last);
  if (status_shown_) status_.emplace(streams_);
}

void BlockWriter::add(uint64_t a, RangeOutput&& out, const std::optional<FileEnds>& ends) {
  pending_.emplace(a, Block{std::move(out), ends});
  ++arrived_;
  if (work_ != nullptr) work_done_ += work_->of(a, a);
}

void BlockWriter::write_ready() {
  std::optional<FileEnds> ends;
  uint64_t count = 0;
  for (auto it = pending_.begin(); written_ < total_ && it != pending_.end() && it->first == next_;
       it = pending_.begin()) {
    write_range_block(streams_, it->second.out);
    ends = it->second.ends;
    pending_.erase(it);
    ++written_;
    ++next_;
    ++count;
    if (files_ != nullptr && stop_requested()) break;
  }
  if (files_ != nullptr && count > 0 &&
      !files_->record_range_done(next_ - 1, ends ? *ends : current_file_ends(streams_))) {
    end_run(false);
  }
  if (files_ != nullptr && stop_requested()) end_run(true);
  update_status();
}

std::optional<BlockWriter::Clock::time_point> BlockWriter::next_status_update() const {
  if (!status_shown_) return std::nullopt;
  return next_update_;
}

void BlockWriter::finish() {
  if (status_) status_->stop();
}

void BlockWriter::end_run(bool stopped) {
  if (status_) status_->update("");
  files_->end_at_checkpoint(stopped);
}

void BlockWriter::update_status() {
  const Clock::time_point now = Clock::now();
  if (!status_shown_ || now < next_update_) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  status_->update(
      status_line_text({.done = arrived_, .total = total_, .cycles = streams_.cycles_found, .seconds = seconds,
                        .work_done = work_done_, .work_total = work_total_}));
  next_update_ = now + std::chrono::seconds(1);
}
