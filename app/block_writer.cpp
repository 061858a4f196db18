// The ordered block writer: pending blocks by range number, the batch written and recorded, the
// stop request, and the status clock.
#include "app/block_writer.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/console.hpp"
#include "app/signals.hpp"

// Setting out.cycles to zero keeps a second call with the same out from adding its cycles to the
// total again.
void write_range_block(OutputStreams& streams, RangeOutput& out) {
  write_block(streams, out);
  streams.cycles_found += out.cycles;
  out.cycles = 0;
}

// The work estimate is kept only when the status line or a progress hook will use it. With
// span_first 0, first 10 and last 19, ranges_before_ and total_ are both 10, so progress by count
// starts from one half.
BlockWriter::BlockWriter(OutputStreams& streams, uint64_t first, uint64_t last, bool status_shown, RunFileSet* files,
                         const WorkEstimate* work, const RunHooks* hooks, uint64_t span_first)
    : streams_(streams),
      next_(first),
      total_(last - first + 1),
      status_shown_(status_shown),
      files_(files),
      work_(status_shown || (hooks != nullptr && hooks->progress) ? work : nullptr),
      hooks_(hooks),
      ranges_before_(span_first < first ? first - span_first : 0) {
  if (work_ != nullptr) {
    work_total_ = work_->of(first, last);
    if (span_first < first) work_before_ = work_->of(span_first, first - 1);
    span_work_ = work_before_ + work_total_;
  }
  if (status_shown_) status_.emplace(streams_);
}

// Each range is to be added once: arrived_ and work_done_ grow with each call, while emplace keeps
// a block already pending under that number.
void BlockWriter::add(uint64_t a, RangeOutput&& out, const std::optional<FileEnds>& ends) {
  pending_.emplace(a, Block{std::move(out), ends});
  ++arrived_;
  if (work_ != nullptr) work_done_ += work_->of(a, a);
}

bool BlockWriter::checkpoint_due() const {
  // The last block's checkpoint is recorded without asking the hook.
  if (written_ == total_ || hooks_ == nullptr || !hooks_->may_record_checkpoint) return true;
  return hooks_->may_record_checkpoint();
}

void BlockWriter::report_progress() const {
  if (hooks_ == nullptr || !hooks_->progress) return;
  double share = static_cast<double>(ranges_before_ + written_) / static_cast<double>(ranges_before_ + total_);
  if (work_ != nullptr && span_work_ > 0) share = (work_before_ + work_written_) / span_work_;
  // Sums of estimates may round to just under or over the whole, so the end is reported as exactly
  // 1.0 and the rest is capped there.
  hooks_->progress(written_ == total_ ? 1.0 : std::min(share, 1.0));
}

void BlockWriter::write_ready() {
  std::optional<FileEnds> ends;
  uint64_t count = 0;
  // The map's first key is its lowest, so a gap ends the batch: with 5, 6 and 8 pending and next_
  // at 5, blocks 5 and 6 are written and 8 waits. begin() is taken anew each time because the
  // erase ends the iterator's validity.
  for (auto it = pending_.begin(); written_ < total_ && it != pending_.end() && it->first == next_;
       it = pending_.begin()) {
    write_range_block(streams_, it->second.out);
    if (work_ != nullptr) work_written_ += work_->of(next_, next_);
    ends = it->second.ends;
    pending_.erase(it);
    ++written_;
    ++next_;
    ++count;
    if (files_ != nullptr && stop_requested()) break;
  }
  // A stop request records the checkpoint without asking the hook. A batch whose checkpoint the
  // hook puts off is covered by the next one recorded, as that reaches up to next_ - 1.
  if (files_ != nullptr && count > 0 && (stop_requested() || checkpoint_due())) {
    if (!files_->record_range_done(next_ - 1, ends ? *ends : current_file_ends(streams_))) end_run(false);
    if (hooks_ != nullptr && hooks_->checkpoint_recorded) hooks_->checkpoint_recorded();
  }
  // This must follow the recording above, so that the batch just written is part of the checkpoint
  // the process ends at.
  if (files_ != nullptr && stop_requested()) end_run(true);
  if (count > 0) report_progress();
  update_status();
}

std::optional<BlockWriter::Clock::time_point> BlockWriter::next_status_update() const {
  if (!status_shown_) return std::nullopt;
  return next_update_;
}

void BlockWriter::finish() {
  if (status_) status_->stop();
}

void BlockWriter::end_for_failure(const std::string& line) {
  if (status_) status_->update("");
  error_line(line);
  // Without files there is no checkpoint to cut back to, so the process ends here directly.
  if (files_ == nullptr) std::_Exit(write_failure_status);
  files_->end_at_checkpoint(false);
}

void BlockWriter::end_run(bool stopped) {
  if (status_) status_->update("");
  files_->end_at_checkpoint(stopped);
}

void BlockWriter::update_status() {
  const Clock::time_point now = Clock::now();
  // next_update_ starts equal to start_, so the first call draws the line at once.
  if (!status_shown_ || now < next_update_) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  status_->update(
      status_line_text({.done = arrived_, .total = total_, .cycles = streams_.cycles_found, .seconds = seconds,
                        .work_done = work_done_, .work_total = work_total_}));
  next_update_ = now + std::chrono::seconds(1);
}
