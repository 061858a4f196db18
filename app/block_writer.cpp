// The ordered block writer: pending blocks by range number, the batch written and recorded, the
// stop request, and the status clock.
#include "app/block_writer.hpp"

#include <cstdlib>
#include <utility>

#include "app/console.hpp"
#include "app/range_loop.hpp"
#include "app/signals.hpp"
#include "app/status_line.hpp"

BlockWriter::BlockWriter(OutputStreams& streams, uint64_t first, uint64_t last, bool status_shown,
                         bool record_checkpoints, const WorkEstimate* work)
    : streams_(streams),
      next_(first),
      total_(last - first + 1),
      status_shown_(status_shown),
      record_checkpoints_(record_checkpoints),
      work_(status_shown ? work : nullptr) {
  if (work_ != nullptr) work_total_ = work_->of(first, last);
  if (status_shown_) start_status_line(streams_);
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
    if (record_checkpoints_ && stop_requested()) break;
  }
  if (record_checkpoints_ && count > 0 &&
      !record_range_done(streams_, next_ - 1, ends ? *ends : current_file_ends(streams_))) {
    end_run(false);
  }
  if (record_checkpoints_ && stop_requested()) end_run(true);
  update_status();
}

std::optional<BlockWriter::Clock::time_point> BlockWriter::next_status_update() const {
  if (!status_shown_) return std::nullopt;
  return next_update_;
}

void BlockWriter::finish() {
  if (status_shown_) stop_status_line(streams_);
}

void BlockWriter::end_for_failure(const std::string& line) {
  if (status_shown_) update_status_line("");
  error_line(line);
  if (!record_checkpoints_) std::_Exit(write_failure_status);
  end_run_at_checkpoint(streams_, false);
}

void BlockWriter::end_run(bool stopped) {
  if (status_shown_) update_status_line("");
  end_run_at_checkpoint(streams_, stopped);
}

void BlockWriter::update_status() {
  const Clock::time_point now = Clock::now();
  if (!status_shown_ || now < next_update_) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  update_status_line(
      status_line_text({.done = arrived_, .total = total_, .cycles = streams_.cycles_found, .seconds = seconds,
                        .work_done = work_done_, .work_total = work_total_}));
  next_update_ = now + std::chrono::seconds(1);
}
