// What a program that hosts a run (the BOINC adapter, app/boinc/) adds to it: whether the run
// ends with the final console read, the share of the span's work written so far, and the
// moments at which the checkpoint may be replaced. A run from the command line has none of them.
#pragma once
#include <cstdint>
#include <functional>

struct RunHooks {
  // The run ends with the read of one line from the console, so that a console window stays
  // open. A host without a console skips it.
  bool final_console_read = true;
  // Called after each batch of written blocks with the estimated share (0 to 1) of the work of
  // the whole span (num1 to num2) that is written, ranges before a resumed run's first included.
  std::function<void(double)> progress;
  // Asked before the checkpoint is replaced after a batch: false defers it to a later batch (the
  // files run ahead of the checkpoint meanwhile, and a resume cuts them back to it). The batch
  // that completes the span is always recorded. Null: every batch is recorded.
  std::function<bool()> may_record_checkpoint;
  // Called after each replaced checkpoint.
  std::function<void()> checkpoint_recorded;
};
