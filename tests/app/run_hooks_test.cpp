// What a hosting program (the BOINC app) adds to a run, on the ordered block writer with the
// run's real files in a temporary directory: the progress after each batch (ranges before a
// resumed run's first counted as done, 1 at the end), and the checkpoint replaced only when the
// host allows it, except for the batch that completes the span.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/block_writer.hpp"
#include "app/checkpoint.hpp"
#include "app/file_names.hpp"
#include "app/run_files.hpp"
#include "app/run_hooks.hpp"
#include "app/worklog_lines.hpp"
#include "search/range_output.hpp"
#include "support/temp_dir.hpp"

namespace {

const IqListIdentity list = {3, 0xfeedULL};

class RunHooksTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path saved_cwd = std::filesystem::current_path();
  OutputStreams streams;
  RunFileSet files{streams};

  void SetUp() override {
    std::filesystem::current_path(dir.path);
    streams.console = nullptr;
  }
  void TearDown() override {
    for (std::FILE** f : {&streams.cycles, &streams.worklog, &streams.digest}) {
      if (*f != nullptr) std::fclose(*f);
      *f = nullptr;
    }
    std::filesystem::current_path(saved_cwd);
  }

  static RangeOutput block(uint64_t a) {
    RangeOutput out;
    emit_line(out, Stream::worklog, doing_range_line("25/12/2026, 04.00.00: ", a));
    emit_line(out, Stream::worklog, "Range took 0 s");
    return out;
  }

  // The last range the checkpoint of the span 10 ... 13 records, or -1 when none.
  int64_t recorded_range() {
    Checkpoint c;
    std::string error;
    EXPECT_TRUE(read_checkpoint_file(checkpoint_file_name(15, 10, 13), c, error)) << error;
    return c.range_done ? static_cast<int64_t>(c.last_range) : -1;
  }
};

// A host that never allows a checkpoint: the files run ahead, the checkpoint stays where the run
// began, until the batch that completes the span is recorded all the same.
TEST_F(RunHooksTest, CheckpointOnlyWhenAllowedAndAlwaysAtTheEnd) {
  ASSERT_TRUE(files.start(15, 10, 13, list));
  int asked = 0, recorded = 0;
  bool allow = false;
  RunHooks hooks;
  hooks.may_record_checkpoint = [&] {
    ++asked;
    return allow;
  };
  hooks.checkpoint_recorded = [&] { ++recorded; };
  BlockWriter writer(streams, 10, 13, false, &files, nullptr, &hooks, 10);
  const struct {
    uint64_t range;
    bool allow;
    int64_t recorded_after;
  } steps[] = {{10, false, -1}, {11, true, 11}, {12, false, 11}, {13, false, 13}};
  for (const auto& s : steps) {
    allow = s.allow;
    writer.add(s.range, block(s.range));
    writer.write_ready();
    EXPECT_EQ(recorded_range(), s.recorded_after) << "after range " << s.range;
  }
  EXPECT_TRUE(writer.done());
  EXPECT_EQ(asked, 3);     // the last batch is not asked about
  EXPECT_EQ(recorded, 2);  // range 11 (allowed) and range 13 (the end)
  writer.finish();
}

// The progress by the count of ranges (no work estimate): a resumed run of 10 ... 13 that starts
// at 12 reports 3/4 and 4/4; a batch of two blocks reports once.
TEST_F(RunHooksTest, ProgressCountsTheRangesBeforeAResumedRunsFirst) {
  ASSERT_TRUE(files.start(15, 10, 13, list));
  std::vector<double> shares;
  RunHooks hooks;
  hooks.progress = [&](double share) { shares.push_back(share); };
  BlockWriter writer(streams, 12, 13, false, &files, nullptr, &hooks, 10);
  writer.add(12, block(12));
  writer.write_ready();
  writer.add(13, block(13));
  writer.write_ready();
  EXPECT_EQ(shares, (std::vector<double>{0.75, 1.0}));
  writer.finish();

  std::vector<double> batch;
  RunHooks batch_hooks;
  batch_hooks.progress = [&](double share) { batch.push_back(share); };
  BlockWriter fresh(streams, 20, 23, false, nullptr, nullptr, &batch_hooks, 20);
  fresh.add(21, block(21));
  fresh.write_ready();  // range 20 still missing: nothing written, nothing reported
  fresh.add(20, block(20));
  fresh.write_ready();
  EXPECT_EQ(batch, (std::vector<double>{0.5}));
  fresh.finish();
}

}  // namespace
